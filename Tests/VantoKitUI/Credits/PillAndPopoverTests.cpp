/*
 * Drives the header pill and the wallet popover with real mouse clicks and checks what they show
 * for one account store. The store asks a scripted gateway, so each test sets a route, lets the
 * view or signInWith() start a refresh, waits until the store is idle and then reads labels by
 * object name. Shown views start refreshes of their own, so the waits on isRefreshing() must come
 * before anything that depends on the account or on the number of requests. The pictures saved
 * along the way are for the eye; the expectations carry the checks.
 */
#include "CreditsViewTesting.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsHeaderPill.h"
#include "VantoKit/CreditsUI/VantoCreditsWalletPopover.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;
namespace CreditsViewTesting {

namespace {

// Clicks the centre of the named button as a user would. A failed ASSERT here leaves only this
// helper, so the calling test goes on and fails at its own next check.
void clickButton(QWidget &root, const QString &name)
{
    auto *button = root.findChild<QAbstractButton *>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Takes the popover at its own size with its own background, where savePanel() resizes the widget
// and paints a dark ground behind it.
QString savePopover(VantoCreditsWalletPopover &popover, const QString &name)
{
    QCoreApplication::processEvents();    // as in savePanel
    return Screenshots::save(popover.grab().toImage(), u"VantoKitUI-Credits"_s, name);
}

} // namespace

// Adds nothing to CreditsView: gtest takes the suite's name from the fixture type, so the pill's
// tests are listed and filtered apart from the popover's.
struct HeaderPill : CreditsView {};

TEST_F(HeaderPill, SignedOutConnectsAndTwoClicksOpenAndClose)
{
    // With no language given the pill follows the current one, English here; the pill further down
    // is given Turkish and keeps to it whatever is current.
    VantoCreditsHeaderPill pill(*store, VantoGlassTokens::accentViolet(), std::nullopt);
    pill.resize(pill.sizeHint());
    pill.show();
    EXPECT_EQ(pill.pillLabel(), u"Credits"_s);
    EXPECT_EQ(pill.dotColor(), VantoGlassTokens::textMuted());
    EXPECT_FALSE(pill.warningColor().isValid());
    EXPECT_EQ(pill.toolTip(), u"Connect your tavenmoor.com shared credits wallet"_s);
    savePanel(&pill, u"pill-signed-out"_s, pill.width());

    // The first click presents the popover. The second only hides it: the object is still there to
    // be asked, and uiState() must agree with what is on screen.
    QTest::mouseClick(&pill, Qt::LeftButton);
    ASSERT_NE(pill.popover(), nullptr);
    EXPECT_TRUE(pill.popover()->isVisible());
    EXPECT_EQ(pill.popover()->width(), 352);
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_FALSE(pill.popover()->isVisible());
    EXPECT_FALSE(pill.uiState().isPopoverPresented());

    VantoCreditsHeaderPill turkish(*store, VantoGlassTokens::accentViolet(), VantoLanguage::tr);
    EXPECT_EQ(turkish.pillLabel(), u"Kredi"_s);
    EXPECT_EQ(turkish.toolTip(), u"tavenmoor.com ortak kredi cüzdanınızı bağlayın"_s);
}

TEST_F(HeaderPill, BalanceHealthAndOneRefreshPerFiveMinutes)
{
    // The token is saved before the pill exists and the test never calls refresh(), so the sign-in
    // below can only come from the pill being shown.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    gateway.route("GET", u"/v1/me"_s,
                  json(200, R"({"email":"a@b.c","available_micros":12500,"credit_unit_micros":1000,"low_balance":true,
                               "budget_warnings":[{"kind":"k","severity":"info","message":"First"},{"kind":"k","severity":"info","message":"Second"}]})"));
    VantoCreditsHeaderPill pill(*store, VantoGlassTokens::accentViolet(), VantoLanguage::en);
    pill.show();
    // Waits for both the sign-in and the end of the refresh, so that the popover opened next finds
    // a fresh account. Opening it must not ask again, hence one request in all.
    ASSERT_TRUE(waitUntil([&] { return store->isSignedIn() && !store->isRefreshing(); }));
    QTest::mouseClick(&pill, Qt::LeftButton);
    ASSERT_TRUE(pill.popover() && pill.popover()->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(gateway.requestsFor(u"/v1/me"_s).size(), 1);

    // 12500 micros at 1000 per credit make 12.5 cr. Of the two budget warnings only the first
    // reaches the tooltip.
    EXPECT_EQ(pill.pillLabel(), u"12.5 cr"_s);
    EXPECT_EQ(pill.toolTip(), u"12.5 cr · a@b.c — First"_s);
    EXPECT_EQ(pill.dotColor(), VantoGlassTokens::warning());
    EXPECT_EQ(pill.warningColor(), VantoGlassTokens::warning());
    pill.resize(pill.sizeHint());
    savePanel(&pill, u"pill-low-balance"_s, pill.width());
    savePopover(*pill.popover(), u"popover-connected"_s);

    // Moves the test's clock instead of waiting. Hiding and showing brings the pill into view
    // again, and an account exactly five minutes old is already stale enough for the second
    // request.
    time->advance(std::chrono::minutes(5));
    pill.hide();
    pill.show();
    ASSERT_TRUE(waitUntil([&] { return gateway.requestsFor(u"/v1/me"_s).size() == 2 && !store->isRefreshing(); }));
}

TEST_F(HeaderPill, ALanguageSwitchRedrawsPillAndPopover)
{
    VantoCreditsHeaderPill pill(*store, VantoGlassTokens::accentViolet(), std::nullopt);
    pill.show();
    QTest::mouseClick(&pill, Qt::LeftButton);
    ASSERT_TRUE(pill.popover());
    VantoLanguage::setCurrent(VantoLanguage::tr);
    // The views need not have redrawn when setCurrent() returns, so the test waits for the tooltip
    // before it reads the rest.
    ASSERT_TRUE(waitUntil([&] { return pill.toolTip() == u"tavenmoor.com ortak kredi cüzdanınızı bağlayın"_s; }));
    EXPECT_EQ(pill.pillLabel(), u"Kredi"_s);
    EXPECT_TRUE(labelText(pill.popover(), u"explanation"_s).startsWith(u"Tek seferde tavenmoor.com"_s));
    savePopover(*pill.popover(), u"popover-turkish"_s);
    VantoLanguage::setCurrent(VantoLanguage::en);
}

struct WalletPopover : CreditsView {};

TEST_F(WalletPopover, SectionsBalanceErrorsAndActions)
{
    VantoCreditsWalletPopover popover(*store, VantoGlassTokens::accentViolet(), VantoLanguage::en);
    popover.show();
    ASSERT_NE(popover.findChild<QLabel *>(u"explanation"_s), nullptr);
    ASSERT_NE(popover.findChild<VantoCreditsAuthBlock *>(), nullptr);
    // findChild() also finds hidden widgets, so a null result means that the section does not
    // exist, not merely that it is out of sight.
    EXPECT_EQ(popover.findChild<QWidget *>(u"balanceCard"_s), nullptr);
    EXPECT_EQ(popover.findChild<QWidget *>(u"errorBanner"_s), nullptr);
    // Coming into view refreshes the account, which may or may not have ended by now: the
    // picture waits for its end, or it would show the spinner or the arrow by chance.
    ASSERT_TRUE(waitUntil([&] { return !store->isRefreshing(); }));
    EXPECT_EQ(popover.findChild<QWidget *>(u"refreshing"_s), nullptr);
    EXPECT_NE(popover.findChild<QWidget *>(u"refreshIcon"_s), nullptr);
    savePopover(popover, u"popover-not-connected"_s);

    clickButton(popover, u"topUp"_s);
    EXPECT_EQ(opened.last(), QUrl(u"https://tavenmoor.com/en/credits"_s));

    signInWith(R"({"email":"<b>me</b>@b.c","available_micros":12345678,"held_micros":0,"credit_unit_micros":1000,
                   "current_app_budget":{"app":"Mail","daily_limit_credits":100,"spent_today_credits":85}})");
    ASSERT_NE(popover.findChild<QWidget *>(u"balanceCard"_s), nullptr);
    // 12345678 micros at 1000 per credit are 12345.678, shown rounded as 12,346. The dollars count
    // a million micros each: 12.345678 becomes 12.35.
    EXPECT_EQ(labelText(&popover, u"balance"_s), u"12,346 cr"_s);
    EXPECT_EQ(labelText(&popover, u"dollars"_s), u"≈ $12.35"_s);
    EXPECT_EQ(labelText(&popover, u"email"_s), u"<b>me</b>@b.c"_s);
    EXPECT_EQ(popover.findChild<QLabel *>(u"email"_s)->textFormat(), Qt::PlainText);
    // Nothing held leaves the label out altogether instead of showing a zero.
    EXPECT_EQ(popover.findChild<QLabel *>(u"held"_s), nullptr);
    EXPECT_EQ(labelText(&popover, u"todayFigures"_s), u"85 / 100 cr (85%)"_s);

    // While a refresh runs the header spins and the Refresh button waits.
    LocalHttpServer::Response held = json(200, R"({"email":"me@b.c","available_micros":1000,"credit_unit_micros":1000})");
    // The whole body is one piece held back from index 0, which keeps the refresh running until
    // releaseHeldPieces(). Without that the spinner could be gone before the test looks.
    held.pieces = {held.body};
    held.holdFrom = 0;
    gateway.route("GET", u"/v1/me"_s, held);
    clickButton(popover, u"refresh"_s);
    ASSERT_TRUE(waitUntil([&] { return popover.findChild<QWidget *>(u"refreshing"_s) != nullptr; }));
    EXPECT_EQ(popover.findChild<QWidget *>(u"refreshIcon"_s), nullptr);
    EXPECT_FALSE(popover.findChild<QAbstractButton *>(u"refresh"_s)->isEnabled());
    savePopover(popover, u"popover-refreshing"_s);
    gateway.releaseHeldPieces();
    ASSERT_TRUE(waitUntil([&] { return !store->isRefreshing(); }));
    EXPECT_NE(popover.findChild<QWidget *>(u"refreshIcon"_s), nullptr);
    EXPECT_TRUE(popover.findChild<QAbstractButton *>(u"refresh"_s)->isEnabled());

    // A failed refresh shows the store's words, as text.
    gateway.route("GET", u"/v1/me"_s, json(500, "<img src=x>"));
    clickButton(popover, u"refresh"_s);
    ASSERT_TRUE(waitUntil([&] { return popover.findChild<QWidget *>(u"errorBanner"_s) != nullptr; }));
    // Looks for the message inside the banner, so a label of the same name elsewhere cannot
    // satisfy the check.
    EXPECT_EQ(labelText(popover.findChild<QWidget *>(u"errorBanner"_s), u"message"_s), u"HTTP 500: <img src=x>"_s);
    savePopover(popover, u"popover-error"_s);

    gateway.route("POST", u"/v1/logout"_s, json(200, "{}"));
    clickButton(popover, u"signOut"_s);
    // The explanation belongs to the signed-out sections, so its return marks the end of the
    // sign-out.
    ASSERT_TRUE(waitUntil([&] { return popover.findChild<QLabel *>(u"explanation"_s) != nullptr; }));
    EXPECT_EQ(gateway.targets().last(), u"/v1/logout"_s);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.findChild<QWidget *>(u"errorBanner"_s), nullptr);    // a sign-out clears the error
}

TEST_F(WalletPopover, HeldCreditsAndAUnitOfOne)
{
    // A balance of -5 is shown as 0 in credits and dollars. With a unit of 1 the 2500 held micros
    // are 2,500 credits, and a profile without an email gets no label for it. The popover is never
    // shown here: its sections must be there once it is constructed.
    signInWith(R"({"available_micros":-5,"held_micros":2500,"credit_unit_micros":1})");
    VantoCreditsWalletPopover popover(*store, VantoGlassTokens::accentViolet(), VantoLanguage::en);
    EXPECT_EQ(labelText(&popover, u"balance"_s), u"0 cr"_s);
    EXPECT_EQ(labelText(&popover, u"dollars"_s), u"≈ $0.00"_s);
    EXPECT_EQ(labelText(&popover, u"held"_s), u"· Held: 2,500"_s);
    EXPECT_EQ(popover.findChild<QLabel *>(u"email"_s), nullptr);
}

} // namespace CreditsViewTesting
