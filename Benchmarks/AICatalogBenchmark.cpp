// Decoding an AI model catalogue of 1,000 models (goal: under 50 ms). The models are the
// built-in catalogue's, repeated under new identifiers.
#include "Platform/Formats/Json.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/Foundation/Bundle/VantoKitResourceBundle.h"

#include <QFile>

#include <QJsonArray>

#include <benchmark/benchmark.h>

namespace {

// Prepares one large JSON catalogue, then times nothing but decoding it. The built-in document is
// decoded, its model array is replaced by 1,000 entries, and the result is encoded to compact
// bytes. Those bytes are made before the timed loop, so each iteration decodes the same input.
QByteArray catalogueOf1000Models()
{
    const std::optional<Platform::Bundle> &bundle = VantoKitResourceBundle::shared();
    // A missing bundle or resource gives an empty path, so open() fails and both cases end in the
    // qFatal below.
    QFile file(bundle ? bundle->resourcePath(QStringLiteral("ai-models-default"), QStringLiteral("json")).value_or(QString())
                      : QString());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no built-in catalogue: is VantoKit_VantoKit.bundle beside the program?");
    const VantoAIModelCatalogDocument builtIn = VantoAIModelCatalogDocument::decode(file.readAll());
    QJsonObject document = builtIn.toJson();
    QJsonArray models;
    for (int i = 0; i < 1000; ++i) {
        // Cycles through the built-in models, which must not be empty because the modulo divides
        // by their count. With 7 models, i = 9 copies the one at index 2.
        QJsonObject model = builtIn.models.at(i % builtIn.models.size()).toJson();
        model.insert(QStringLiteral("id"), QStringLiteral("model-%1").arg(i));
        models.append(model);
    }
    document.insert(QStringLiteral("models"), models);
    return Json::encodeCompact(document);
}

void DecodeCatalogueOf1000Models(benchmark::State &state)
{
    const QByteArray bytes = catalogueOf1000Models();
    for (auto _ : state) {
        VantoAIModelCatalogDocument document = VantoAIModelCatalogDocument::decode(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(DecodeCatalogueOf1000Models)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
