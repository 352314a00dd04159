/*
 * Covers the credit cap widgets: the small progress bar, the summary of an app's spending, and the
 * editor that saves or clears its caps. The bar and the summary are built from plain values and
 * read back at once. The editor works on the signed-in store, sends its changes through the
 * gateway and takes in the profile that is fetched afterwards. Its tests therefore count requests
 * from a known point, wait for notices and look at which text in the fields survives an update.
 */
#include "CreditsViewTesting.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/CreditsUI/VantoAppBudgetEditorBlock.h"
#include "VantoKit/CreditsUI/VantoAppBudgetSummaryBlock.h"
#include "VantoKit/Chrome/VantoCompactProgressBar.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
namespace CreditsViewTesting {

namespace {

// The month is fixed at 120 of 300, so 40%, and only the day varies. Without a ratio the summary
// works it out from the amounts; a given one is used as it is.
VantoAppBudgetStatus budget(std::optional<double> dailyCap, double spentToday, std::optional<double> dailyRatio = {})
{
    return {.app = u"Mail"_s, .dailyLimitCredits = dailyCap, .monthlyLimitCredits = 300, .spentTodayCredits = spentToday,
            .spentMonthCredits = 120, .dailyRatio = dailyRatio};
}

} // namespace

TEST(CompactProgressBar, FillIsClampedAndNeverASliverBelowFourPixels)
{
    // On a width of 200, a ratio of 0.001 would be 0.2 pixels and is raised to 4, while 0.5 gives
    // 100 and 1.7 stops at 200. Zero, negative and not-a-number ratios draw nothing, so the
    // minimum applies only above zero.
    const struct {
        double ratio;
        qreal fill;
    } cases[] = {{-0.3, 0}, {0, 0}, {0.001, 4}, {0.5, 100}, {1.7, 200}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &[ratio, fill] : cases)
        EXPECT_EQ(VantoCompactProgressBar(ratio, Qt::red).fillWidth(200), fill) << ratio;
}

TEST(AppBudgetSummary, PeriodsBadgeAndWarnings)
{
    LanguageEnvironment environment{"en"};
    VantoAppBudgetStatus near = budget(100, 85);
    // Both flags are set on purpose, to see which of the two badges wins.
    near.nearLimit = true;
    near.exceeded = true;
    const QList<VantoBudgetWarning> warnings{
        {.kind = u"k"_s, .severity = u"Critical"_s, .message = u"<b>Daily cap</b> reached <img src=x>"_s},
        {.kind = u"k2"_s, .severity = u"info"_s, .message = u"Low balance"_s},
    };
    VantoAppBudgetSummaryBlock block(u"Mail"_s, near, warnings, VantoLanguage::en);
    savePanel(&block, u"summary-capped"_s);
    EXPECT_EQ(labelText(&block, u"title"_s), u"Mail Spending"_s);
    EXPECT_EQ(labelText(&block, u"todayFigures"_s), u"85 / 100 cr (85%)"_s);
    EXPECT_EQ(labelText(&block, u"monthFigures"_s), u"120 / 300 cr (40%)"_s);
    EXPECT_EQ(labelText(&block, u"badge"_s), u"Cap Reached"_s);    // only the stronger one
    // At 85% the day is in the warning colour while the month at 40% is still in the success
    // colour: each bar is judged by its own ratio.
    EXPECT_EQ(block.findChild<VantoCompactProgressBar *>(u"todayBar"_s)->tint(), VantoGlassTokens::warning());
    EXPECT_EQ(block.findChild<VantoCompactProgressBar *>(u"monthBar"_s)->tint(), VantoGlassTokens::success());
    // A row's object name joins kind, severity, an empty part and the message with bars. The
    // warning is looked up by that full name, so changing how it is put together breaks this
    // lookup.
    const auto *message = block.findChild<QWidget *>(u"warning:k|Critical||<b>Daily cap</b> reached <img src=x>"_s)
                              ->findChild<QLabel *>(u"message"_s);
    EXPECT_EQ(message->text(), warnings.first().message);
    // The message must show its tags as text. Read as rich text, it would turn bold and try to
    // load an image.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);

    // The first case works out 120 / 100 as 120%. In the second the given ratio 12.5 wins over 5 /
    // 100, and its 1250% is cut to 999% in the text. The last stays low at 10%.
    const struct {
        double spent;
        std::optional<double> ratio;
        QString figures;
        QColor tint;
    } caps[] = {
        {120, std::nullopt, u"120 / 100 cr (120%)"_s, VantoGlassTokens::danger()},
        {5, 12.5, u"5 / 100 cr (999%)"_s, VantoGlassTokens::danger()},
        {10, std::nullopt, u"10 / 100 cr (10%)"_s, VantoGlassTokens::success()},
    };
    for (const auto &[spent, ratio, figures, tint] : caps) {
        VantoAppBudgetSummaryBlock capped(u"Mail"_s, budget(100, spent, ratio), {}, VantoLanguage::en);
        EXPECT_EQ(labelText(&capped, u"todayFigures"_s), figures);
        EXPECT_EQ(capped.findChild<VantoCompactProgressBar *>(u"todayBar"_s)->tint(), tint) << spent;
        // The badge follows the flags, not the figures: even 120% shows none while neither flag is
        // set.
        EXPECT_EQ(capped.findChild<QLabel *>(u"badge"_s), nullptr);
    }

    // A cap of 0 means no cap, so the given ratio of 0.5 is ignored and no bar is made.
    VantoAppBudgetSummaryBlock uncapped(u"Mail"_s, budget(0, 7.5, 0.5), {}, VantoLanguage::en);
    EXPECT_EQ(labelText(&uncapped, u"todayFigures"_s), u"7.5 cr · No cap"_s);
    EXPECT_EQ(uncapped.findChild<VantoCompactProgressBar *>(u"todayBar"_s), nullptr);
}

TEST(AppBudgetSummary, WithoutABudgetAndInTurkish)
{
    LanguageEnvironment environment{"en"};
    // No budget at all is a different case from a budget without caps: one sentence takes the
    // place of the figures.
    VantoAppBudgetSummaryBlock none(u"Mail"_s, std::nullopt, {}, VantoLanguage::en);
    savePanel(&none, u"summary-none"_s);
    EXPECT_EQ(labelText(&none, u"noBudget"_s), u"No spending cap configured for Mail yet."_s);
    EXPECT_EQ(none.findChild<QLabel *>(u"todayFigures"_s), nullptr);

    // The block gets its language as an argument and must use it even though the environment is
    // set to English. The missing daily cap also brings out the Turkish wording for "no cap".
    VantoAppBudgetSummaryBlock turkish(u"Posta"_s, budget(std::nullopt, 3), {}, VantoLanguage::tr);
    savePanel(&turkish, u"summary-tr"_s);
    EXPECT_EQ(labelText(&turkish, u"title"_s), u"Posta Harcaması"_s);
    EXPECT_EQ(labelText(&turkish, u"todayFigures"_s), u"3 kr · Limitsiz"_s);
    EXPECT_EQ(labelText(&turkish, u"monthFigures"_s), u"120 / 300 kr (40%)"_s);
    // The period captions are searched for among the texts of all labels, so the check does not
    // depend on their object names.
    const QList<QLabel *> labels = turkish.findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Bugün"_s));
    EXPECT_TRUE(texts.contains(u"Bu Ay"_s));
}

struct BudgetEditor : CreditsView {};

TEST_F(BudgetEditor, OpensWithTheCapsSavesTypedOnesAndClears)
{
    signInWith(R"({"available_micros":9000000,"current_app_budget":{"app":"Mail","daily_limit_credits":12.5,"monthly_limit_credits":200}})");
    // Signing in makes requests of its own; counting from here leaves those the editor causes.
    const qsizetype signInRequests = gateway.requests().size();
    VantoAppBudgetEditorBlock editor(*store, VantoLanguage::en);
    savePanel(&editor, u"editor-closed"_s);
    EXPECT_FALSE(shown(&editor, u"dailyLimit"_s));
    EXPECT_EQ(labelText(&editor, u"headerAction"_s), u"Edit"_s);

    QTest::mouseClick(editor.findChild<QAbstractButton *>(u"header"_s), Qt::LeftButton);
    auto *daily = editor.findChild<QLineEdit *>(u"dailyLimit"_s);
    auto *monthly = editor.findChild<QLineEdit *>(u"monthlyLimit"_s);
    ASSERT_TRUE(daily && monthly);
    // A fraction is shown with two decimals and a whole number with none: 12.5 becomes "12.50",
    // 200 stays "200".
    EXPECT_EQ(daily->text(), u"12.50"_s);
    EXPECT_EQ(monthly->text(), u"200"_s);
    EXPECT_EQ(labelText(&editor, u"headerAction"_s), u"Hide"_s);
    // Clearing is offered because there is a cap above 0; the end of the test checks the opposite.
    ASSERT_TRUE(shown(&editor, u"clear"_s));
    savePanel(&editor, u"editor-open"_s);

    // Invalid input sends nothing.
    for (const QString &bad : {u"-5"_s, u"abc"_s, u"inf"_s, u"1 0 x"_s, u"0x"_s}) {
        // Looked up again in each round, because a refused save may have changed the editor's
        // widgets.
        daily = editor.findChild<QLineEdit *>(u"dailyLimit"_s);
        daily->clear();
        // Typing adds to what is there, so the field is cleared first. The samples cover a
        // negative number, words, an infinity that some parsers accept, and numbers with letters
        // left over.
        QTest::keyClicks(daily, bad);
        QTest::mouseClick(editor.findChild<VantoStyledButton *>(u"save"_s), Qt::LeftButton);
        EXPECT_EQ(labelText(&editor, u"validationError"_s),
                  u"Enter valid non-negative numbers (or leave blank for unlimited)."_s) << bad.toStdString();
    }
    savePanel(&editor, u"editor-invalid"_s);
    // Five saves were tried and the count has not moved, so the check happens before anything is
    // sent.
    EXPECT_EQ(gateway.requests().size(), signInRequests);

    gateway.route("PUT", u"/v1/app-budgets"_s, json(200, R"({"app":"Mail"})"));
    daily = editor.findChild<QLineEdit *>(u"dailyLimit"_s);
    monthly = editor.findChild<QLineEdit *>(u"monthlyLimit"_s);
    daily->clear();
    // A decimal comma is accepted, and so are spaces around and inside a number: "12,5" is sent as
    // 12.5 and " 1 000 " as 1000.
    QTest::keyClicks(daily, u"12,5"_s);
    monthly->clear();
    QTest::keyClicks(monthly, u" 1 000 "_s);
    QTest::mouseClick(editor.findChild<VantoStyledButton *>(u"save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return labelText(&editor, u"savedNotice"_s) == u"App limits updated."_s; }));
    savePanel(&editor, u"editor-saved"_s);
    const QStringList targets = gateway.targets();
    ASSERT_GE(targets.size(), signInRequests + 2);
    // The save comes first and the profile is read after it, so the store ends up with what the
    // gateway holds. Further requests may follow, hence the lower bound above.
    EXPECT_EQ(targets.mid(signInRequests, 2), QStringList({u"/v1/app-budgets"_s, u"/v1/me"_s}));
    const QJsonObject sent = QJsonDocument::fromJson(gateway.requestsFor(u"/v1/app-budgets"_s).first().body).object();
    EXPECT_EQ(sent, QJsonObject({{u"app"_s, u"Mail"_s}, {u"daily_limit_credits"_s, 12.5}, {u"monthly_limit_credits"_s, 1000}}));
    // A saved value is not put back in the editor's own format, which would give "12.50".
    EXPECT_EQ(editor.findChild<QLineEdit *>(u"dailyLimit"_s)->text(), u"12,5"_s);    // typed text stays

    gateway.route("DELETE", u"/v1/app-budgets/Mail"_s, json(204, ""));
    // The profile read after clearing has to come back without caps, or the old ones would fill
    // the fields again.
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"available_micros":9000000,"current_app_budget":{"app":"Mail"}})"));
    QTest::mouseClick(editor.findChild<VantoStyledButton *>(u"clear"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return labelText(&editor, u"savedNotice"_s) == u"Caps removed."_s; }));
    EXPECT_EQ(gateway.requestsFor(u"/v1/app-budgets/Mail"_s).first().method, "DELETE");
    // Here the fields do change, unlike after a save: the typed numbers no longer stand for
    // anything.
    EXPECT_EQ(editor.findChild<QLineEdit *>(u"dailyLimit"_s)->text(), u""_s);
    EXPECT_EQ(editor.findChild<QLineEdit *>(u"monthlyLimit"_s)->text(), u""_s);
    EXPECT_FALSE(shown(&editor, u"clear"_s));    // no cap above 0 now
    savePanel(&editor, u"editor-cleared"_s);
}

// The panel may close while the gateway still answers a save: the answer then changes nothing.
TEST_F(BudgetEditor, ClosedWhileItsSaveRunsIsNoCrash)
{
    signInWith(R"({"available_micros":9000000,"current_app_budget":{"app":"Mail","daily_limit_credits":12.5}})");
    gateway.route("PUT", u"/v1/app-budgets"_s, json(200, R"({"app":"Mail"})"));
    auto editor = std::make_unique<VantoAppBudgetEditorBlock>(*store, VantoLanguage::en);
    QTest::mouseClick(editor->findChild<QAbstractButton *>(u"header"_s), Qt::LeftButton);
    // The caps are saved just as they were loaded, which is enough to get a request under way.
    QTest::mouseClick(editor->findChild<VantoStyledButton *>(u"save"_s), Qt::LeftButton);
    // No events are handled between the click and this line, so the editor is gone before the
    // answer can be delivered.
    editor.reset();
    // The save belongs to the store and must reach the gateway exactly once, even without its
    // editor.
    ASSERT_TRUE(waitUntil([&] { return !gateway.requestsFor(u"/v1/me"_s).isEmpty() && gateway.requestsFor(u"/v1/app-budgets"_s).size() == 1; }));
    // The event loop runs a little longer, so a late callback into the destroyed editor would
    // strike within this test.
    QTest::qWait(100);
}

TEST_F(BudgetEditor, TypingGoesOnThroughABalanceUpdateAndARefresh)
{
    signInWith(R"({"available_micros":9000000,"current_app_budget":{"app":"Mail","daily_limit_credits":12.5}})");
    VantoAppBudgetEditorBlock editor(*store, VantoLanguage::en);
    editor.resize(324, 200);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::mouseClick(editor.findChild<QAbstractButton *>(u"header"_s), Qt::LeftButton);
    auto *daily = editor.findChild<QLineEdit *>(u"dailyLimit"_s);
    ASSERT_TRUE(daily);
    daily->setFocus();
    // With everything selected, the first key replaces "12.50" instead of adding to it.
    daily->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), u"4"_s);

    // A metered reply's balance, then a refresh that brings a new profile.
    store->applyLiveBillingBalance(3.5, std::nullopt);
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"available_micros":3500000,"current_app_budget":{"app":"Mail","daily_limit_credits":20}})"));
    ASSERT_TRUE(finished(QFuture<void>(store->refresh())));
    // Proves that the new profile really arrived; otherwise the checks below could pass because
    // nothing had happened.
    EXPECT_EQ(store->profile()->availableMicros, 3'500'000);

    // It has to be the very same widget, since a new one would lose the focus and the cursor. The
    // new cap of 20 must not replace the text being typed.
    EXPECT_EQ(editor.findChild<QLineEdit *>(u"dailyLimit"_s), daily);
    EXPECT_EQ(QApplication::focusWidget(), daily);
    QTest::keyClicks(QApplication::focusWidget(), u"2"_s);
    // The "2" lands behind the "4" typed before the update. A field refilled from the profile
    // would not read "42".
    EXPECT_EQ(daily->text(), u"42"_s);
    // The view's state has to follow the typing as well as the widget does.
    EXPECT_EQ(editor.uiState().dailyLimitText(), u"42"_s);
    savePanel(&editor, u"editor-typing-through-update"_s);
}

} // namespace CreditsViewTesting
