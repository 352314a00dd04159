/*
 * Drives the sign-in block of the credits view by clicking its buttons, with the gateway's replies
 * set by the tests. The three ways in are covered: browser, device code and typed connection code,
 * each with what shows while it waits and after it ends or is cancelled. The block follows the
 * store by itself, so tests change the store or click, then look the widgets up by name. Steps
 * that depend on a gateway reply are waited for; cancelling shows almost at once.
 */
#include "CreditsViewTesting.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
namespace CreditsViewTesting {

namespace {

// The reply holds a plain approval address and one that already carries the user code. They differ
// so that a test can tell which of them was opened.
QByteArray deviceStart()
{
    return R"({"device_code":"d","user_code":"WXYZ-1234","verification_uri":"https://portal.example/device","verification_uri_complete":"https://portal.example/device?c=WXYZ-1234","expires_in":600,"interval":5})";
}

// The default type suits checks that need only QWidget, such as isEnabled(). A missing name or
// another type gives null, which most callers do not check.
template <class T = QWidget>
T *blockChild(QWidget &root, const QString &name)
{
    return root.findChild<T *>(name);
}

void clickShown(QWidget &root, const QString &name)
{
    // On screen, so the button has the size it shows with.
    if (!root.isVisible()) {
        // Handling the pending events lets the layout run before the button's centre is worked
        // out.
        root.show();
        QCoreApplication::processEvents();
    }
    // The button is looked up at each click, so no test holds on to a pointer that the block may
    // have replaced.
    auto *button = blockChild<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

struct AuthBlock : CreditsView {};

TEST_F(AuthBlock, SignedOutShowsTheWaysInAndSignedInOnlySwitchAccount)
{
    VantoCreditsAuthBlock block(*store, VantoGlassTokens::accentCyan(), VantoLanguage::en, true);
    EXPECT_TRUE(shown(&block, u"browserSignIn"_s));
    EXPECT_TRUE(shown(&block, u"otherOptions"_s));
    EXPECT_FALSE(shown(&block, u"switchAccount"_s));
    // The device code is not offered at first; it sits behind the other options, which the next
    // click opens.
    EXPECT_FALSE(shown(&block, u"deviceCode"_s));
    clickShown(block, u"otherOptions"_s);
    clickShown(block, u"connectionCode"_s);
    EXPECT_TRUE(blockChild<VantoGlassButtonStyle>(block, u"connectionCode"_s)->isActive());
    // A connection code grants access like a password, so it must not be readable on screen.
    EXPECT_EQ(blockChild<QLineEdit>(block, u"connectionCodeField"_s)->echoMode(), QLineEdit::Password);
    // Nothing has been typed yet, so there is nothing to save.
    EXPECT_FALSE(blockChild<QAbstractButton>(block, u"saveConnectionCode"_s)->isEnabled());
    savePanel(&block, u"auth-signed-out"_s);

    // The block already exists at this point, so the checks below also show that it follows the
    // store's change.
    signInWith(R"({"available_micros":9000000})");
    EXPECT_FALSE(shown(&block, u"browserSignIn"_s));
    ASSERT_TRUE(shown(&block, u"switchAccount"_s));
    // The chevron points right while the ways in are folded away and down once they are open.
    EXPECT_EQ(blockChild<VantoSymbolView>(*blockChild(block, u"switchAccount"_s), u"chevron"_s)->symbolName(), u"chevron.right"_s);
    savePanel(&block, u"auth-signed-in"_s);
    clickShown(block, u"switchAccount"_s);
    EXPECT_TRUE(shown(&block, u"browserSignIn"_s));
    EXPECT_EQ(blockChild<VantoSymbolView>(*blockChild(block, u"switchAccount"_s), u"chevron"_s)->symbolName(), u"chevron.down"_s);
}

TEST_F(AuthBlock, ABrowserSignInWaitsAndCancels)
{
    VantoCreditsAuthBlock block(*store, VantoGlassTokens::accentCyan(), VantoLanguage::en, true);
    clickShown(block, u"browserSignIn"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(&block, u"openBrowser"_s); }));
    // Busy and disabled together: the button shows that the sign-in runs and cannot start a second
    // one.
    EXPECT_TRUE(blockChild<VantoStyledButton>(block, u"browserSignIn"_s)->isBusy());
    EXPECT_FALSE(blockChild<QWidget>(block, u"browserSignIn"_s)->isEnabled());
    EXPECT_EQ(labelText(&block, u"signInStatus"_s), u"Complete sign-in in your browser…"_s);
    savePanel(&block, u"auth-browser-waiting"_s);
    EXPECT_LE(block.minimumSizeHint().width(), 324);    // the wallet's column
    // Addresses recorded while the sign-in started are dropped, so the count below covers only
    // this button.
    opened.clear();
    clickShown(block, u"openBrowser"_s);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), *store->pendingConnectURL());

    clickShown(block, u"cancelSignIn"_s);
    // Nothing is waited for after the click: cancelling has to take effect in the store and in the
    // block right away.
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_FALSE(shown(&block, u"signInStatus"_s));
    EXPECT_TRUE(blockChild<QWidget>(block, u"browserSignIn"_s)->isEnabled());
}

TEST_F(AuthBlock, ADeviceSignInShowsTheCodeToCopyAndOpen)
{
    gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart()));
    // In the device flow this error means that the user has not approved yet, so the sign-in stays
    // pending for the whole test.
    gateway.route("POST", u"/v1/device/token"_s, json(400, R"({"error":"authorization_pending"})"));
    time->holdPauses = true;
    VantoCreditsAuthBlock block(*store, VantoGlassTokens::accentCyan(), VantoLanguage::en, true);
    clickShown(block, u"otherOptions"_s);
    clickShown(block, u"deviceCode"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(&block, u"userCode"_s); }));
    EXPECT_EQ(labelText(&block, u"userCode"_s), u"WXYZ-1234"_s);
    EXPECT_EQ(labelText(&block, u"signInStatus"_s), u"Waiting for device approval in browser…"_s);
    // Only the way in use is marked: the device button is disabled, while the browser button shows
    // no progress.
    EXPECT_FALSE(blockChild<VantoStyledButton>(block, u"browserSignIn"_s)->isBusy());
    EXPECT_FALSE(shown(&block, u"openBrowser"_s));
    EXPECT_FALSE(blockChild<QWidget>(block, u"deviceCode"_s)->isEnabled());
    savePanel(&block, u"auth-device-waiting"_s);

    clickShown(block, u"copyCode"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"WXYZ-1234"_s);
    EXPECT_EQ(blockChild<VantoStyledButton>(block, u"copyCode"_s)->title(), u"Copied"_s);
    opened.clear();
    clickShown(block, u"openApproval"_s);
    // The address that includes the code is opened, which spares the user typing it.
    EXPECT_EQ(opened, QList{QUrl(u"https://portal.example/device?c=WXYZ-1234"_s)});
    // The sign-in would otherwise still be pending when the block goes out of scope.
    store->cancelPendingSignIn();
}

TEST_F(AuthBlock, AConnectionCodeIsSavedAndEverythingFolds)
{
    // The replies are given in order: the first attempt is refused, the second accepted.
    gateway.route("GET", u"/v1/me"_s, {json(401, "no"), json(200, R"({"available_micros":9000000})")});
    VantoCreditsAuthBlock block(*store, VantoGlassTokens::accentCyan(), VantoLanguage::en, true);
    clickShown(block, u"otherOptions"_s);
    clickShown(block, u"connectionCode"_s);
    auto *field = blockChild<QLineEdit>(block, u"connectionCodeField"_s);
    // The spaces around the code matter: the field keeps them as typed, but the saved token must
    // come out as "tok".
    QTest::keyClicks(field, u"  tok  "_s);
    EXPECT_TRUE(blockChild<QWidget>(block, u"saveConnectionCode"_s)->isEnabled());

    // Refused: the text stays.
    clickShown(block, u"saveConnectionCode"_s);
    // The gateway has the request before the store has dealt with the answer, so both conditions
    // are needed.
    ASSERT_TRUE(waitUntil([&] { return gateway.requestsFor(u"/v1/me"_s).size() == 1 && !store->isRefreshing(); }));
    // Gives the block its chance to react to the refusal; without this, text that is cleared a
    // moment later would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(blockChild<QLineEdit>(block, u"connectionCodeField"_s)->text(), u"  tok  "_s);

    clickShown(block, u"saveConnectionCode"_s);
    // Signing in and folding the options are separate steps, so the wait covers both.
    ASSERT_TRUE(waitUntil([&] { return store->isSignedIn() && !block.uiState().showOtherOptions(); }));
    EXPECT_EQ(manager->savedToken(), u"tok"_s);
    // The last request is the accepted one, and it carries the trimmed code too.
    EXPECT_EQ(gateway.requestsFor(u"/v1/me"_s).last().headers.value("authorization"), "Bearer tok");
    // The code is wiped from the view's state, so opening the field again does not bring it back.
    EXPECT_EQ(block.uiState().manualTokenInput(), u""_s);
    EXPECT_FALSE(block.uiState().showManualToken());
    EXPECT_FALSE(block.uiState().showReconnectOptions());
    EXPECT_FALSE(shown(&block, u"connectionCodeField"_s));
}

TEST_F(AuthBlock, TypingAConnectionCodeGoesOnThroughAccountChanges)
{
    gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart()));
    gateway.route("POST", u"/v1/device/token"_s, json(400, R"({"error":"authorization_pending"})"));
    time->holdPauses = true;
    VantoCreditsAuthBlock block(*store, VantoGlassTokens::accentCyan(), VantoLanguage::en, true);
    block.resize(324, 300);
    block.show();
    block.activateWindow();
    // A widget receives the keyboard focus only in an active window, and the rest of the test
    // depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&block));
    clickShown(block, u"otherOptions"_s);
    clickShown(block, u"connectionCode"_s);
    auto *field = blockChild<QLineEdit>(block, u"connectionCodeField"_s);
    field->setFocus();
    // The keys go to whichever widget has the focus, not to the field by name, so a lost focus
    // would show up as lost text.
    QTest::keyClicks(QApplication::focusWidget(), u"tvm_"_s);

    // A device sign-in starts and is cancelled meanwhile: rows come and go around the field.
    store->startDeviceSignIn();
    ASSERT_TRUE(waitUntil([&] { return shown(&block, u"userCode"_s); }));
    EXPECT_EQ(QApplication::focusWidget(), field);
    savePanel(&block, u"auth-typing-through-changes"_s);
    store->cancelPendingSignIn();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(&block, u"userCode"_s));
    // The pointers are compared because a rebuilt field with the same text would still lose the
    // cursor and the focus.
    EXPECT_EQ(blockChild<QLineEdit>(block, u"connectionCodeField"_s), field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), u"abc"_s);
    // Both halves arrive in one text, "tvm_" from before the change and "abc" from after it.
    EXPECT_EQ(block.uiState().manualTokenInput(), u"tvm_abc"_s);
}

} // namespace CreditsViewTesting
