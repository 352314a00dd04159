/*
 * Offers the ways to sign in: through the browser, with a device code, or by pasting a connection
 * code. The buttons only start or cancel something in the account store or flip a flag in
 * m_uiState; signals from both lead to showState, which decides what is visible and enabled. The
 * pasted code has its own path: the field writes it to the state, and saveManualToken passes it to
 * the store and folds the options away on success. The widgets are built once in the constructor,
 * before the signals are connected, and later only shown, hidden or relabelled.
 */
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"

#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsBrowser.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The start of every connection code the portal gives out.
constexpr auto connectionCodePrefix = u"tvm_";

} // namespace

VantoCreditsAuthBlock::VantoCreditsAuthBlock(VantoCreditsAccountStore &store, const QColor &accentColor,
                                             VantoLanguage language, bool, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_accentColor(accentColor)
    , m_language(language)
{
    auto *column = VantoBoxLayout::column(this, 8);
    // This row matters only while signed in: it opens the sign-in buttons for a change of account.
    // showState hides it otherwise.
    m_switchAccount = disclosureRow(u"switchAccount"_s, t(u"Switch Account"_s, u"Hesap Değiştir"_s), 10,
                                    VantoGlassTokens::textSecondary(), this);
    connect(m_switchAccount, &QAbstractButton::clicked, this,
            [this] { m_uiState.setShowReconnectOptions(!m_uiState.showReconnectOptions()); });
    column->addWidget(m_switchAccount);
    column->addWidget(buildAuthButtons());

    // Signing in or out and the start or end of an attempt all redraw the whole block, so no
    // handler has to know which parts depend on which signal.
    for (auto signal : {&VantoCreditsAccountStore::isSignedInChanged, &VantoCreditsAccountStore::isSigningInChanged})
        connect(&store, signal, this, &VantoCreditsAuthBlock::showState);
    for (auto signal : {&VantoCreditsAccountStore::pendingDeviceSignInChanged, &VantoCreditsAccountStore::pendingConnectURLChanged})
        connect(&store, signal, this, &VantoCreditsAuthBlock::showState);
    for (auto signal : {&VantoCreditsAuthUIState::showOtherOptionsChanged, &VantoCreditsAuthUIState::showManualTokenChanged,
                        &VantoCreditsAuthUIState::showReconnectOptionsChanged, &VantoCreditsAuthUIState::copiedCodeChanged})
        connect(&m_uiState, signal, this, &VantoCreditsAuthBlock::showState);
    // Typing has its own handler and does not run showState, as nothing but the Save button
    // depends on the text.
    connect(&m_uiState, &VantoCreditsAuthUIState::manualTokenInputChanged, this, [this](const QString &input) {
        // A text of blanks only, such as three spaces, leaves Save disabled.
        m_saveCode->setEnabled(!input.trimmed().isEmpty());
        // The field already has the text when the change came from typing; setting it again would
        // move the cursor to the end. A clear from saveManualToken does get through.
        if (m_field->text() != input)
            m_field->setText(input);
    });
    showState();
}

QString VantoCreditsAuthBlock::t(const QString &en, const QString &tr) const { return vantoText(en, tr, m_language); }

// Hands the pasted code to the store and, only when that succeeds, empties the field and closes
// the rows that led to it.
VantoTask<> VantoCreditsAuthBlock::saveManualToken()
{
    if (!m_store)
        co_return;
    // The store trims it; the field keeps exactly what was typed until the save succeeds. The
    // block may close before the store answers: the task then ends where it waits.
    const QFuture<bool> saving = m_store->saveManualToken(m_uiState.manualTokenInput());
    // After a failure the text and the open rows stay, so the user can correct the code without
    // pasting it again.
    if (!co_await saving)
        co_return;
    // The change signal empties the masked field and disables Save, so the code does not stay in
    // the block after it was stored.
    m_uiState.setManualTokenInput(QString());
    m_uiState.setShowManualToken(false);
    m_uiState.setShowOtherOptions(false);
    // Once signed in, this hides the sign-in buttons again, also when they had been opened through
    // "Switch Account".
    m_uiState.setShowReconnectOptions(false);
}

// Makes a clickable row with a chevron and a text. It only builds the row: the caller connects the
// click, and showState turns the chevron.
QAbstractButton *VantoCreditsAuthBlock::disclosureRow(const QString &name, const QString &text, qreal chevronSize,
                                                      const QColor &chevronColor, QWidget *parent)
{
    QAbstractButton *button = VantoCreditsViewParts::plainRowButton(parent);
    button->setObjectName(name);
    // A chevron below 10 gets the narrower gap, so 9.5 gives 5 and 10 gives 6. The symbol's own
    // size is rounded, which makes it 10 in both cases.
    auto *row = VantoBoxLayout::row(button, chevronSize < 10 ? 5 : 6);
    auto *chevron = new VantoSymbolView(u"chevron.right"_s, qRound(chevronSize), chevronColor, button);
    // showState finds the chevron by this name and uses the result without a check, so the two
    // must stay the same.
    chevron->setObjectName(u"chevron"_s);
    row->addWidget(chevron);
    row->addWidget(vantoPlainLabel(new QLabel(button), text, vantoSystemFont(11, QFont::Medium), VantoGlassTokens::textSecondary()));
    row->addStretch();
    return button;
}

// Puts all ways to sign in into one widget, so showState can hide them together when the user is
// signed in. The order of the calls is the order on screen.
QWidget *VantoCreditsAuthBlock::buildAuthButtons()
{
    m_authButtons = new QWidget(this);
    auto *column = VantoBoxLayout::column(m_authButtons, 8);
    m_browser = new VantoPrimaryButtonStyle(t(u"Sign In via Browser ↗"_s, u"Tarayıcı Üzerinden Giriş Yap ↗"_s), m_authButtons);
    m_browser->setObjectName(u"browserSignIn"_s);
    m_browser->setSymbol(u"safari"_s);
    // The store can be destroyed before the block, so the pointer is tested at each click.
    // Progress is not set here; it comes back through the store's signals.
    connect(m_browser, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->startOneClickSignIn();
    });
    column->addWidget(m_browser);
    column->addWidget(buildStatusRow(m_authButtons));
    column->addWidget(buildDeviceRow(m_authButtons));
    m_otherOptions = disclosureRow(u"otherOptions"_s,
                                   t(u"Other sign-in options (Device Code, Connection Code)"_s,
                                     u"Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)"_s),
                                   9.5, VantoGlassTokens::textMuted(), m_authButtons);
    connect(m_otherOptions, &QAbstractButton::clicked, this,
            [this] { m_uiState.setShowOtherOptions(!m_uiState.showOtherOptions()); });
    column->addWidget(m_otherOptions);
    column->addWidget(buildOptions(m_authButtons));
    column->addWidget(buildManualRow(m_authButtons));
    return m_authButtons;
}

// Builds the row shown while a sign-in is running, for the browser and the device code alike;
// showState picks the text and whether "Open Browser" appears.
QWidget *VantoCreditsAuthBlock::buildStatusRow(QWidget *parent)
{
    m_statusRow = new QWidget(parent);
    QHBoxLayout *row = VantoBoxLayout::row(m_statusRow, 8);
    row->addWidget(new VantoSpinner(VantoSpinner::small, m_statusRow));
    m_status = vantoPlainLabel(new QLabel(m_statusRow), QString(), vantoSystemFont(11), VantoGlassTokens::textSecondary());
    m_status->setObjectName(u"signInStatus"_s);
    // Wraps rather than pushing the buttons out of the popover's narrow column.
    m_status->setWordWrap(true);
    // The label takes the row's free space, so it wraps only when the buttons need the room.
    row->addWidget(m_status, 1);
    m_openBrowser = new VantoGlassButtonStyle(t(u"Open Browser ↗"_s, u"Tarayıcıda Aç ↗"_s), false, m_statusRow);
    m_openBrowser->setObjectName(u"openBrowser"_s);
    // Reads the address at the click, not when the row is built, so it opens the page of the
    // attempt now pending and does nothing when there is none.
    connect(m_openBrowser, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QUrl> url = m_store ? m_store->pendingConnectURL() : std::nullopt)
            VantoCreditsBrowser::open(*url);
    });
    row->addWidget(m_openBrowser);
    auto *cancel = new VantoGlassButtonStyle(t(u"Cancel"_s, u"İptal"_s), false, m_statusRow);
    cancel->setObjectName(u"cancelSignIn"_s);
    // One button ends either kind of sign-in. The row disappears only when the store reports that
    // signing in is over.
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->cancelPendingSignIn();
    });
    row->addWidget(cancel);
    return m_statusRow;
}

// Builds the row with the code the user enters on the approval page. Code and copy label start
// empty and are filled by showState.
QWidget *VantoCreditsAuthBlock::buildDeviceRow(QWidget *parent)
{
    m_deviceRow = new QWidget(parent);
    QHBoxLayout *row = VantoBoxLayout::row(m_deviceRow, 8);
    m_userCode = vantoPlainLabel(new QLabel(m_deviceRow), QString(), vantoMonospaced(vantoSystemFont(14, QFont::Bold)),
                                 m_accentColor);
    m_userCode->setObjectName(u"userCode"_s);
    m_userCode->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 5px 10px; }"_s.arg(
        VantoCreditsViewParts::cssColor(VantoGlassTokens::surface2())));
    // Lets the code be selected by hand as well as copied with the button.
    m_userCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_userCode);
    m_copy = new VantoGlassButtonStyle(QString(), false, m_deviceRow);
    m_copy->setObjectName(u"copyCode"_s);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // Takes the code from the store and not from the label. If the attempt has ended in the
        // meantime, the clipboard is left as it was.
        const std::optional<VantoDeviceSignInStart> device = m_store ? m_store->pendingDeviceSignIn() : std::nullopt;
        if (!device)
            return;
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(device->userCode);
        // Set only after the text is on the clipboard; the change makes showState relabel the
        // button "Copied".
        m_uiState.setCopiedCode(true);
    });
    row->addWidget(m_copy);
    m_openApproval = new VantoGlassButtonStyle(t(u"Open ↗"_s, u"Aç ↗"_s), false, m_deviceRow);
    m_openApproval->setObjectName(u"openApproval"_s);
    connect(m_openApproval, &QAbstractButton::clicked, this, [this] {
        // Both the pending sign-in and its approval page may be absent, and then the click does
        // nothing.
        if (const std::optional<VantoDeviceSignInStart> device = m_store ? m_store->pendingDeviceSignIn() : std::nullopt)
            if (const std::optional<QUrl> page = device->approvalPage())
                VantoCreditsBrowser::open(*page);
    });
    row->addWidget(m_openApproval);
    row->addStretch();
    return m_deviceRow;
}

// The device code button starts a sign-in at once, while the connection code button only opens or
// closes the row for pasting.
QWidget *VantoCreditsAuthBlock::buildOptions(QWidget *parent)
{
    m_options = new QWidget(parent);
    auto *flow = new VantoFlowLayout(7, 7, m_options);
    m_deviceCode = new VantoGlassButtonStyle(t(u"Device Code"_s, u"Cihaz Koduyla Bağlan"_s), false, m_options);
    m_deviceCode->setObjectName(u"deviceCode"_s);
    m_deviceCode->setSymbol(u"qrcode"_s);
    connect(m_deviceCode, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->startDeviceSignIn();
    });
    flow->addWidget(m_deviceCode);
    m_connectionCode = new VantoGlassButtonStyle(t(u"Connection Code"_s, u"Bağlantı Kodu Gir"_s), false, m_options);
    m_connectionCode->setObjectName(u"connectionCode"_s);
    m_connectionCode->setSymbol(u"key.fill"_s);
    connect(m_connectionCode, &QAbstractButton::clicked, this,
            [this] { m_uiState.setShowManualToken(!m_uiState.showManualToken()); });
    flow->addWidget(m_connectionCode);
    return m_options;
}

// Builds the masked field and its Save button, the one place in this block where the user types.
QWidget *VantoCreditsAuthBlock::buildManualRow(QWidget *parent)
{
    m_manualRow = new QWidget(parent);
    QHBoxLayout *row = VantoBoxLayout::row(m_manualRow, 6);
    m_field = new QLineEdit(m_uiState.manualTokenInput(), m_manualRow);
    m_field->setObjectName(u"connectionCodeField"_s);
    // A secret: masked, never offered to other programs through drag or copy.
    m_field->setEchoMode(QLineEdit::Password);
    // The host in the hint is taken from the portal's address, so the hint follows when that
    // address changes.
    const QString host = QUrl(VantoCreditsAccountManager::defaultPortalURL()).host();
    const QString prefix = QString::fromUtf16(connectionCodePrefix);
    // Host and prefix are joined outside the translated pieces because the word order differs:
    // English puts "Paste" before the host, Turkish puts its verb after it.
    m_field->setPlaceholderText(t(u"Paste "_s + host + u" connection code ("_s + prefix + u"…)…"_s,
                                  host + u" bağlantı kodunu yapıştırın ("_s + prefix + u"…)…"_s));
    vantoGlassInputField(m_field, 8, 8, 6);
    // Sent for typing and pasting but not for setText, so writing the state's text into the field
    // does not start a loop.
    connect(m_field, &QLineEdit::textEdited, &m_uiState, &VantoCreditsAuthUIState::setManualTokenInput);
    row->addWidget(m_field, 1);
    m_saveCode = new VantoPrimaryButtonStyle(t(u"Save"_s, u"Kaydet"_s), m_manualRow);
    m_saveCode->setObjectName(u"saveConnectionCode"_s);
    // The handler in the constructor runs only on a change, so the starting state must be set
    // here.
    m_saveCode->setEnabled(!m_uiState.manualTokenInput().trimmed().isEmpty());
    connect(m_saveCode, &QAbstractButton::clicked, this, &VantoCreditsAuthBlock::saveManualToken);
    row->addWidget(m_saveCode);
    return m_manualRow;
}

// Works out the whole view from the store and the flags. With a browser sign-in running, the
// browser button is busy and the status row is shown; with a device sign-in, the same button is
// only disabled and the code row appears. The order of the signals does not matter, since
// everything is read anew.
void VantoCreditsAuthBlock::showState()
{
    // When the store is gone, all four values read as signed out and idle, so the sign-in buttons
    // show but their clicks do nothing.
    const bool signedIn = m_store && m_store->isSignedIn();
    const bool signingIn = m_store && m_store->isSigningIn();
    const std::optional<VantoDeviceSignInStart> device = m_store ? m_store->pendingDeviceSignIn() : std::nullopt;
    const std::optional<QUrl> connectURL = m_store ? m_store->pendingConnectURL() : std::nullopt;
    const auto setChevron = [](QWidget *row, bool open) {
        row->findChild<VantoSymbolView *>(u"chevron"_s)->setSymbolName(open ? u"chevron.down"_s : u"chevron.right"_s);
    };

    m_switchAccount->setVisible(signedIn);
    setChevron(m_switchAccount, m_uiState.showReconnectOptions());
    // Signed out, the buttons show whatever the flag says; signed in, they need "Switch Account"
    // to be open.
    m_authButtons->setVisible(!signedIn || m_uiState.showReconnectOptions());

    // A pending device code means the wait belongs to the other way of signing in, so this button
    // shows no progress. It stays disabled in both cases to keep a second attempt from starting.
    m_browser->setBusy(signingIn && !device);
    m_browser->setEnabled(!signingIn);
    m_statusRow->setVisible(signingIn);
    m_status->setText(device ? t(u"Waiting for device approval in browser…"_s, u"Tarayıcıda cihaz onayı bekleniyor…"_s)
                             : t(u"Complete sign-in in your browser…"_s, u"Tarayıcıda oturum açmayı tamamlayın…"_s));
    // Hidden until there is an address to open, and during a device sign-in, which has its own
    // "Open" button.
    m_openBrowser->setVisible(!device && connectURL);

    m_deviceRow->setVisible(device.has_value());
    m_userCode->setText(device ? device->userCode : QString());
    m_copy->setTitle(m_uiState.copiedCode() ? t(u"Copied"_s, u"Kopyalandı"_s) : t(u"Copy"_s, u"Kopyala"_s));
    // Without an approval page only this button goes; the code can still be read and copied.
    m_openApproval->setVisible(device && device->approvalPage());

    setChevron(m_otherOptions, m_uiState.showOtherOptions());
    m_options->setVisible(m_uiState.showOtherOptions());
    // A running sign-in blocks this button, but the connection code button next to it stays
    // usable.
    m_deviceCode->setEnabled(!signingIn);
    m_connectionCode->setActive(m_uiState.showManualToken());
    // Needs both flags. Closing the other options hides the row but keeps its own flag, so opening
    // them again brings it back with the text still in it.
    m_manualRow->setVisible(m_uiState.showOtherOptions() && m_uiState.showManualToken());
}
