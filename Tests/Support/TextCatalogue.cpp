/*
 * Runs the source tree's text script, turns the JSON array it prints into a list and keeps that
 * list for the life of the process. The first call of texts() does the work through load(); later
 * calls return the same list. Both paths start from PARVEL_SOURCE_DIR, fixed at compile time, so
 * the working directory does not matter.
 */
#include "Support/TextCatalogue.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

QList<TextCatalogue::Text> load()
{
    VantoProcessOptions options;
    options.captureFullStdout = true;
    const VantoProcessResult result = VantoProcessRunner::run(TextCatalogue::script(), {QStringLiteral("--json")}, options);
    // The expectations here do not stop the function: after a failed run it still returns whatever
    // could be parsed.
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    QList<TextCatalogue::Text> texts;
    for (const QJsonValue &item : Json::parse(result.stdoutString().toUtf8()).toArray()) {
        const QJsonObject object = item.toObject();
        texts.append({object.value(u"en").toString(), object.value(u"tr").toString(), object.value(u"key").toString(),
                      object.value(u"template").toBool(), object.value(u"sentence").toBool()});
    }
    EXPECT_GT(texts.size(), 500) << "the catalogue is nearly empty";
    return texts;
}

} // namespace

const QList<TextCatalogue::Text> &TextCatalogue::texts()
{
    // Initialised on the first call only, so a poor result is kept too, and load()'s expectations
    // fail just in the test that asked first.
    static const QList<Text> catalogue = load();
    return catalogue;
}

QString TextCatalogue::shippedPacksFolder() { return QStringLiteral(PARVEL_SOURCE_DIR "/Resources/Localizations"); }

QString TextCatalogue::script() { return QStringLiteral(PARVEL_SOURCE_DIR "/scripts/texts"); }
