// The settings card's model list from 1,000 catalogue models and 50 installed ones (goal:
// under 5 ms; the card rebuilds it on every evaluation, on the main thread).
#include "VantoKit/AISettings/VantoUnifiedCatalogBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

// Times buildRows() on a generated catalogue and a generated list of installed models. Each
// catalogue entry is computed from its index alone, so runs are repeatable, and the installed list
// reuses those indexes so that some of its names equal a catalogue tag. Both inputs are complete
// before the timed loop starts.
VantoAIModelSpec model(int i)
{
    VantoAIModelSpec model;
    const bool local = i % 3 == 0;
    model.providerId = local ? u"ollama"_s : u"provider-%1"_s.arg(i % 12);
    model.apiModelId = u"Model-%1"_s.arg(i);
    model.id = model.providerId + u'/' + model.apiModelId;
    // 7919 shares no factor with 1000, so the 1,000 indexes give 1,000 different names in
    // scrambled order: 0, 1, 2 become 0, 919, 838.
    model.displayName = u"Model %1"_s.arg((i * 7919) % 1000);
    model.vendor = u"Vendor"_s;
    model.family = u"family"_s;
    model.deployment = local ? u"local"_s : u"cloud"_s;
    model.sortOrder = i % 10;
    model.tags = {u"chat"_s, u"fast"_s};
    model.summary = {u"özet"_s, u"A model for everyday work."_s};
    model.pricing = VantoAIModelPricing{u"USD"_s, 1.0, 4.0};
    if (local) {
        model.localSpecs = VantoAILocalModelSpecs{};
        model.localSpecs->minRamGb = 8;
        model.localSpecs->ollamaTag = u"model-%1:latest"_s.arg(i);
    }
    return model;
}

void BuildRowsOf1000CatalogueAnd50InstalledModels(benchmark::State &state)
{
    VantoAIModelCatalogDocument document;
    for (int i = 0; i < 1000; ++i)
        document.models.append(model(i));
    QList<VantoAIDiscoveredLocalModel> installed;
    for (int i = 0; i < 50; ++i) {
        // Half match catalogue models, half are unknown to it.
        const QString name = i % 2 ? u"model-%1:latest"_s.arg(i * 3) : u"own-%1"_s.arg(i);
        // For odd i, i * 3 is a multiple of 3, so that entry is local and has this tag; the
        // highest, 147, is within the catalogue. i = 1 gives model-3:latest with its entry
        // attached, i = 3 gives model-9:latest with nullopt. The cast comes before the shift
        // because 4 << 30 overflows a 32-bit int.
        installed.append({u"ollama/"_s + name, u"ollama"_s, name, name, qint64(4) << 30,
                          i % 4 == 1 ? std::optional(document.models[i * 3]) : std::nullopt});
    }
    const VantoLanguage language(VantoLanguage::en);
    for (auto _ : state) {
        QList<VantoUnifiedModelRowItem> rows = VantoUnifiedCatalogBuilder::buildRows(document, installed, language);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BuildRowsOf1000CatalogueAnd50InstalledModels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
