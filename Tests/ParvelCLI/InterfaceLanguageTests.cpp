#include "Platform/Formats/Json.h"
#include "Platform/System/UserDefaults.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"
#include "Support/TextCatalogue.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The shipped pack's translation of an engine error with its variable part filled in.
QString shippedTranslation(const QString &code, const QString &englishTemplate, const QString &value)
{
    QFile file(TextCatalogue::shippedPacksFolder() + u'/' + code + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto pack = VantoLocalizationPack::decodeStructured(Json::parse(file.readAll()));
    return pack ? pack->templates.value(englishTemplate).replace(u"{0}"_s, value) : QString();
}

} // namespace

// Engine errors printed by the tool follow the interface language: the one the studio stored,
// else the system's (LANGUAGE); Turkish from the call site, any other language from its
// shipped pack, its "Error:" word too. The tool's own texts (usage, its own errors) are English.
TEST(CommandLineLanguage, EngineErrorsFollowTheStoredLanguageElseTheSystemOne)
{
    TempHome home;
    Platform::UserDefaults defaults(u"com.tavenmoor.parvel"_s);
    const QString german = shippedTranslation(u"de"_s, u"No clone matched '{0}'."_s, u"Nobody"_s);
    const QString japanese = shippedTranslation(u"ja"_s, u"No clone matched '{0}'."_s, u"Nobody"_s);
    ASSERT_FALSE(german.isEmpty());
    ASSERT_FALSE(japanese.isEmpty());
    const struct {
        QString stored;
        QString system;
        QString error;
    } cases[] = {
        {u"en"_s, u"de"_s, u"Error: No clone matched 'Nobody'.\n"_s},
        {u"tr"_s, u"de"_s, u"Hata: 'Nobody' ile eşleşen bir klon bulunamadı.\n"_s},
        {u"de"_s, u"en"_s, u"Fehler: "_s + german + u'\n'},
        {u"system"_s, u"de"_s, u"Fehler: "_s + german + u'\n'},
        {u"system"_s, u"ja_JP:en"_s, u"エラー: "_s + japanese + u'\n'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.stored + u' ' + c.system).toStdString());
        ASSERT_TRUE(defaults.setValue(VantoLanguage::defaultsKey(), c.stored));
        const VantoProcessResult result =
            TestPrograms::run(u"parvel-cli"_s, {u"clean-cache"_s, u"Nobody"_s}, {{u"LANGUAGE"_s, c.system}});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), c.error);
    }
    const VantoProcessResult usage = TestPrograms::run(u"parvel-cli"_s, {u"--help"_s}, {{u"LANGUAGE"_s, u"de"_s}});
    EXPECT_TRUE(usage.stdoutString().contains(u"\nUsage:\n"_s));
}
