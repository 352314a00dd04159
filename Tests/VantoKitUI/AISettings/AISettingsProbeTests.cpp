/*
 * Runs the kit-probe program as a separate process and checks the settings card it shows, by the
 * lines it prints and the picture it writes. What the card shows reaches it through the
 * environment and the account folder: the addresses of a local server that plays both the gateway
 * and the model catalogue, and a saved token. All of this has to be in place before the program
 * starts, once per language.
 */
#include "../../VantoKit/AI/AICatalogFixtures.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Programs.h"
#include "Support/Screenshots.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The card as another program shows it, over the account and catalogue in its environment.
TEST(KitProbeAISettings, ShowsTheCardOverTheStoresInTheEnvironment)
{
    LanguageEnvironment environment{"en"};
    LocalHttpServer server;
    environment.set("TAVENMOOR_API_URL", server.baseUrl().toUtf8());
    environment.set("TAVENMOOR_AI_MODELS_URL", server.url(u"/models.json"_s).toUtf8());
    environment.set("TAVENMOOR_ACCOUNT_DIR", environment.home().filePath(u"account"_s).toUtf8());
    environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
    // The token is saved by a manager that lives for this line alone, and the program then finds
    // it in the account folder. The folder has to be set first.
    ASSERT_TRUE(VantoCreditsAccountManager().saveToken(u"tok"_s));
    // 12,500,000 micros at 1,000,000 a credit make 12.5, which the card shows as 12.5 cr in
    // English and 12,5 kr in Turkish.
    server.route("GET", u"/v1/me"_s, CreditsTesting::json(200, R"({"available_micros":12500000,"credit_unit_micros":1000000})"));
    server.route("GET", u"/v1/ai/models"_s, CreditsTesting::json(200, R"({"credit_unit_micros":1000000,"providers":[],"aliases":[]})"));
    server.route("GET", u"/models.json"_s,
                 CreditsTesting::json(200, AICatalogFixtures::bytes(AICatalogFixtures::document(
                                               {AICatalogFixtures::model(u"ollama/llama3.2"_s, u"ollama"_s)}, u"2026.4"_s))));

    // The card settles (account refreshed, catalogue synced, local servers asked) before the
    // texts are read and the picture taken; in both languages every label fits.
    const struct {
        QString language;
        QStringList expected;
    } runs[] = {
        {u"en"_s,
         {u"12.5 cr"_s, u"≈ $12.50"_s, u"Browse & search all models (4 models)"_s, u"2026.4 · 4 models · 0 local installed"_s,
          u"Model ID"_s, u"config: ollamaLocal http://127.0.0.1:11434/api/chat llama3.2"_s, u"models: 4"_s}},
        {u"tr"_s,
         {u"12,5 kr"_s, u"Tüm modelleri gör ve ara (4 model)"_s, u"Model Kimliği"_s, u"models: 4"_s}},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.language.toStdString());
        const QString png = Screenshots::path(u"VantoKitUI-AISettings"_s, u"kit-probe-ai-settings-"_s + run.language);
        const VantoProcessResult result = TestPrograms::run(
            u"kit-probe"_s, {u"show"_s, u"ai-settings"_s, u"--lang"_s, run.language, u"--refresh-catalog"_s, u"--provider"_s,
                             u"ollamaLocal"_s, u"--open"_s, u"advanced"_s, u"--png"_s, png});
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        const QStringList lines = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
        // Each expected text has to be a whole line of the output; order and extra lines don't
        // matter.
        for (const QString &line : run.expected)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nin:\n" << lines.join(u'\n').toStdString();
        EXPECT_FALSE(QImage(png).isNull());
    }
}
