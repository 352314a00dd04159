#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Programs.h"
#include "Support/Screenshots.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ProbeCase {
    const char *picture;
    QStringList arguments;
    QStringList expected;    // lines the probe prints, in this order among the others
};

// Runs each case in a kit-probe of its own and checks its lines. Signed in, a run asks for
// the profile once: the views shown after the first refresh find the account fresh.
void showEach(const LocalHttpServer &gateway, const QList<ProbeCase> &cases, std::optional<qsizetype> profileRequests)
{
    for (const ProbeCase &entry : cases) {
        SCOPED_TRACE(entry.picture);
        const qsizetype before = gateway.requestsFor(u"/v1/me"_s).size();
        const QString png =
            Screenshots::path(u"VantoKitUI-Credits"_s, u"kit-probe-"_s + QString::fromLatin1(entry.picture));
        const VantoProcessResult result =
            TestPrograms::run(u"kit-probe"_s, QStringList{u"show"_s} + entry.arguments + QStringList{u"--png"_s, png});
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        const QStringList lines = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
        qsizetype at = 0;
        for (const QString &line : entry.expected) {
            at = lines.indexOf(line, at);
            EXPECT_GE(at, 0) << line.toStdString() << "\nin:\n" << lines.join(u'\n').toStdString();
            if (at < 0)
                break;
        }
        if (profileRequests) {
            EXPECT_EQ(gateway.requestsFor(u"/v1/me"_s).size() - before, *profileRequests);
        }
        EXPECT_FALSE(QImage(png).isNull());
    }
}

} // namespace

// The views as the process's store sees the account of the gateway and folder in its
// environment.
TEST(KitProbeCreditsViews, ShowTheAccountFromTheGatewayInTheEnvironment)
{
    LanguageEnvironment environment{"en"};
    LocalHttpServer gateway;
    environment.set("TAVENMOOR_API_URL", gateway.baseUrl().toUtf8());
    environment.set("TAVENMOOR_ACCOUNT_DIR", environment.home().filePath(u"account"_s).toUtf8());
    environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);

    const QList<ProbeCase> signedOut{
        {"pill-signed-out",
         {u"credits-pill"_s},
         {u"Credits"_s, u"tooltip: Connect your tavenmoor.com shared credits wallet"_s, u"health: disconnected"_s}},
        {"pill-signed-out-tr", {u"credits-pill"_s, u"--lang"_s, u"tr"_s}, {u"Kredi"_s}},
        {"sign-in-other-options",
         {u"credits-sign-in"_s, u"--other-options"_s, u"--connection-code"_s},
         {u"Sign In via Browser ↗"_s, u"Paste tavenmoor.com connection code (tvm_…)…"_s}},
    };
    showEach(gateway, signedOut, 0);
    EXPECT_TRUE(gateway.requests().isEmpty());    // no token, nothing asked

    ASSERT_TRUE(VantoCreditsAccountManager().saveToken(u"tok"_s));
    gateway.route("GET", u"/v1/me"_s, CreditsTesting::json(200, R"({
        "email":"<b>me</b>@b.c","available_micros":12500,"credit_unit_micros":1000,"low_balance":true,
        "budget_warnings":[{"kind":"k","severity":"warning","message":"Daily cap near"}],
        "current_app_budget":{"app":"Mail","daily_limit_credits":12.5,"monthly_limit_credits":200,
                              "spent_today_credits":10,"spent_month_credits":50}})"));
    const QList<ProbeCase> signedIn{
        {"pill-low-balance",
         {u"credits-pill"_s},
         {u"12.5 cr"_s, u"tooltip: 12.5 cr · <b>me</b>@b.c — Daily cap near"_s, u"health: warning"_s}},
        {"wallet-connected-tr",
         {u"credits-wallet"_s, u"--lang"_s, u"tr"_s},
         {u"Tavenmoor Kredisi"_s, u"12,5 kr"_s, u"<b>me</b>@b.c"_s, u"Mail Harcaması"_s, u"Çıkış"_s}},
        {"budget-summary",
         {u"credits-budget-summary"_s},
         {u"Mail Spending"_s, u"10 / 12.5 cr (80%)"_s, u"50 / 200 cr (25%)"_s, u"Daily cap near"_s}},
        {"budget-editor-open",
         {u"credits-budget-editor"_s, u"--open"_s},
         {u"App Spending Caps"_s, u"12.50"_s, u"200"_s, u"Save Caps"_s, u"Clear"_s}},
        {"sign-in-switch-account",
         {u"credits-sign-in"_s, u"--switch-account"_s},
         {u"Switch Account"_s, u"Sign In via Browser ↗"_s}},
    };
    showEach(gateway, signedIn, 1);

    // The gateway fails: the error under the not-connected section. The wallet retries the
    // stale account when shown, which may or may not reach the server before the probe ends.
    gateway.route("GET", u"/v1/me"_s, CreditsTesting::json(500, R"({"error":"down"})"));
    const QList<ProbeCase> gatewayDown{
        {"wallet-gateway-down",
         {u"credits-wallet"_s},
         {u"Tavenmoor Credits"_s, u"HTTP 500: {\"error\":\"down\"}"_s,
          u"last error: HTTP 500: {\"error\":\"down\"}"_s}},
    };
    showEach(gateway, gatewayDown, std::nullopt);
}
