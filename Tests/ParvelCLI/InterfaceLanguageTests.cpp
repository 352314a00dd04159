#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/System/UserDefaults.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Engine errors printed by the tool follow the interface language the studio stored: Turkish
// from the call site, any other language from its pack.
TEST(CommandLineLanguage, EngineErrorsFollowTheStoredLanguage)
{
    TempHome home;
    Platform::UserDefaults defaults(u"com.tavenmoor.parvel"_s);
    Platform::writeFileAtomically(Platform::applicationSupportDirectory() + u"/Tavenmoor/Localizations/de.json"_s,
                                  R"({"templates": {"No clone matched '{0}'.": "Kein Klon passt zu „{0}“."}})");
    const struct {
        QString language;
        QString error;
    } cases[] = {
        {u"en"_s, u"Error: No clone matched 'Nobody'.\n"_s},
        {u"tr"_s, u"Error: 'Nobody' ile eşleşen bir klon bulunamadı.\n"_s},
        {u"de"_s, u"Error: Kein Klon passt zu „Nobody“.\n"_s},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(defaults.setValue(VantoLanguage::defaultsKey(), c.language));
        const VantoProcessResult result = TestPrograms::run(u"parvel-cli"_s, {u"clean-cache"_s, u"Nobody"_s});
        EXPECT_EQ(result.exitCode, 1) << c.language.toStdString();
        EXPECT_EQ(result.stderrString(), c.error) << c.language.toStdString();
    }
}
