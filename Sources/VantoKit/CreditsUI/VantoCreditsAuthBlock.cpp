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
#include "VantoKit/Foundation/Localization/VantoText.h"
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

// The approval page with the code filled in, else the plain one; nothing when neither parses.
std::optional<QUrl> approvalPage(const VantoDeviceSignInStart &start)
{
    for (const QString &text : {start.verificationURIComplete, start.verificationURI})
        if (const QUrl url(text, QUrl::StrictMode); !text.isEmpty() && url.isValid())
            return url;
    return std::nullopt;
}

} // namespace

VantoCreditsAuthBlock::VantoCreditsAuthBlock(VantoCreditsAccountStore &store, const QColor &accentColor,
                                             VantoLanguage language, bool, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_accentColor(accentColor)
    , m_language(language)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    for (auto signal : {&VantoCreditsAccountStore::isSignedInChanged, &VantoCreditsAccountStore::isSigningInChanged})
        connect(&store, signal, this, &VantoCreditsAuthBlock::rebuild);
    for (auto signal : {&VantoCreditsAccountStore::pendingDeviceSignInChanged, &VantoCreditsAccountStore::pendingConnectURLChanged})
        connect(&store, signal, this, &VantoCreditsAuthBlock::rebuild);
    for (auto signal : {&VantoCreditsAuthUIState::showOtherOptionsChanged, &VantoCreditsAuthUIState::showManualTokenChanged,
                        &VantoCreditsAuthUIState::showReconnectOptionsChanged, &VantoCreditsAuthUIState::copiedCodeChanged})
        connect(&m_uiState, signal, this, &VantoCreditsAuthBlock::rebuild);
    rebuild();
}

QString VantoCreditsAuthBlock::t(const QString &en, const QString &tr) const { return vantoText(en, tr, m_language); }

void VantoCreditsAuthBlock::saveManualToken()
{
    if (!m_store)
        return;
    // The store trims it; the field keeps exactly what was typed until the save succeeds.
    m_store->saveManualToken(m_uiState.manualTokenInput()).then(this, [this](bool signedIn) {
        if (!signedIn)
            return;
        m_uiState.setManualTokenInput(QString());
        m_uiState.setShowManualToken(false);
        m_uiState.setShowOtherOptions(false);
        m_uiState.setShowReconnectOptions(false);
    });
}

QWidget *VantoCreditsAuthBlock::disclosureRow(const QString &name, bool open, const QString &text, qreal chevronSize,
                                              const QColor &chevronColor)
{
    QAbstractButton *button = VantoCreditsViewParts::plainRowButton(m_body);
    button->setObjectName(name);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(chevronSize < 10 ? 5 : 6);
    auto *chevron = new VantoSymbolView(open ? u"chevron.down"_s : u"chevron.right"_s, qRound(chevronSize), chevronColor, button);
    chevron->setObjectName(u"chevron"_s);
    row->addWidget(chevron);
    row->addWidget(vantoPlainLabel(new QLabel(button), text, vantoSystemFont(11, QFont::Medium), VantoGlassTokens::textSecondary()));
    row->addStretch();
    return button;
}

void VantoCreditsAuthBlock::rebuild()
{
    VantoCreditsViewParts::retire(m_body);
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (m_store && m_store->isSignedIn()) {
        QWidget *row = disclosureRow(u"switchAccount"_s, m_uiState.showReconnectOptions(),
                                     t(u"Switch Account"_s, u"Hesap Değiştir"_s), 10, VantoGlassTokens::textSecondary());
        connect(static_cast<QAbstractButton *>(row), &QAbstractButton::clicked, this,
                [this] { m_uiState.setShowReconnectOptions(!m_uiState.showReconnectOptions()); });
        column->addWidget(row);
        if (m_uiState.showReconnectOptions())
            addAuthButtons(column);
    } else {
        addAuthButtons(column);
    }
    m_column->addWidget(m_body);
}

void VantoCreditsAuthBlock::addAuthButtons(QVBoxLayout *column)
{
    const bool signingIn = m_store && m_store->isSigningIn();
    const std::optional<VantoDeviceSignInStart> device = m_store ? m_store->pendingDeviceSignIn() : std::nullopt;
    const std::optional<QUrl> connectURL = m_store ? m_store->pendingConnectURL() : std::nullopt;

    auto *browser = new VantoPrimaryButtonStyle(t(u"Sign In via Browser ↗"_s, u"Tarayıcı Üzerinden Giriş Yap ↗"_s), m_body);
    browser->setObjectName(u"browserSignIn"_s);
    browser->setSymbol(u"safari"_s);
    browser->setBusy(signingIn && !device);
    browser->setEnabled(!signingIn);
    connect(browser, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->startOneClickSignIn();
    });
    column->addWidget(browser);

    if (signingIn) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new VantoSpinner(VantoSpinner::small, m_body));
        QLabel *status = vantoPlainLabel(new QLabel(m_body),
                                         device ? t(u"Waiting for device approval in browser…"_s, u"Tarayıcıda cihaz onayı bekleniyor…"_s)
                                                : t(u"Complete sign-in in your browser…"_s, u"Tarayıcıda oturum açmayı tamamlayın…"_s),
                                         vantoSystemFont(11), VantoGlassTokens::textSecondary());
        status->setObjectName(u"signInStatus"_s);
        // Wraps rather than pushing the buttons out of the popover's narrow column.
        status->setWordWrap(true);
        // The label takes the row's free space, so it wraps only when the buttons need the room.
        row->addWidget(status, 1);
        if (!device && connectURL) {
            auto *open = new VantoGlassButtonStyle(t(u"Open Browser ↗"_s, u"Tarayıcıda Aç ↗"_s), false, m_body);
            open->setObjectName(u"openBrowser"_s);
            connect(open, &QAbstractButton::clicked, this, [url = *connectURL] { VantoCreditsBrowser::open(url); });
            row->addWidget(open);
        }
        auto *cancel = new VantoGlassButtonStyle(t(u"Cancel"_s, u"İptal"_s), false, m_body);
        cancel->setObjectName(u"cancelSignIn"_s);
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            if (m_store)
                m_store->cancelPendingSignIn();
        });
        row->addWidget(cancel);
        column->addLayout(row);
    }

    if (device) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel *code = vantoPlainLabel(new QLabel(m_body), device->userCode,
                                       vantoMonospaced(vantoSystemFont(14, QFont::Bold)), m_accentColor);
        code->setObjectName(u"userCode"_s);
        code->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 5px 10px; }"_s.arg(
            VantoCreditsViewParts::cssColor(VantoGlassTokens::surface2())));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(code);
        auto *copy = new VantoGlassButtonStyle(m_uiState.copiedCode() ? t(u"Copied"_s, u"Kopyalandı"_s) : t(u"Copy"_s, u"Kopyala"_s),
                                               false, m_body);
        copy->setObjectName(u"copyCode"_s);
        connect(copy, &QAbstractButton::clicked, this, [this, userCode = device->userCode] {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(userCode);
            m_uiState.setCopiedCode(true);
        });
        row->addWidget(copy);
        if (const std::optional<QUrl> page = approvalPage(*device)) {
            auto *open = new VantoGlassButtonStyle(t(u"Open ↗"_s, u"Aç ↗"_s), false, m_body);
            open->setObjectName(u"openApproval"_s);
            connect(open, &QAbstractButton::clicked, this, [url = *page] { VantoCreditsBrowser::open(url); });
            row->addWidget(open);
        }
        row->addStretch();
        column->addLayout(row);
    }

    QWidget *other = disclosureRow(u"otherOptions"_s, m_uiState.showOtherOptions(),
                                   t(u"Other sign-in options (Device Code, Connection Code)"_s,
                                     u"Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)"_s),
                                   9.5, VantoGlassTokens::textMuted());
    connect(static_cast<QAbstractButton *>(other), &QAbstractButton::clicked, this,
            [this] { m_uiState.setShowOtherOptions(!m_uiState.showOtherOptions()); });
    column->addWidget(other);
    if (!m_uiState.showOtherOptions())
        return;

    auto *options = new QWidget(m_body);
    auto *flow = new VantoFlowLayout(7, 7, options);
    auto *deviceCode = new VantoGlassButtonStyle(t(u"Device Code"_s, u"Cihaz Koduyla Bağlan"_s), false, options);
    deviceCode->setObjectName(u"deviceCode"_s);
    deviceCode->setSymbol(u"qrcode"_s);
    deviceCode->setEnabled(!signingIn);
    connect(deviceCode, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->startDeviceSignIn();
    });
    flow->addWidget(deviceCode);
    auto *connectionCode = new VantoGlassButtonStyle(t(u"Connection Code"_s, u"Bağlantı Kodu Gir"_s),
                                                     m_uiState.showManualToken(), options);
    connectionCode->setObjectName(u"connectionCode"_s);
    connectionCode->setSymbol(u"key.fill"_s);
    connect(connectionCode, &QAbstractButton::clicked, this,
            [this] { m_uiState.setShowManualToken(!m_uiState.showManualToken()); });
    flow->addWidget(connectionCode);
    column->addWidget(options);
    if (!m_uiState.showManualToken())
        return;

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *field = new QLineEdit(m_uiState.manualTokenInput(), m_body);
    field->setObjectName(u"connectionCodeField"_s);
    // A secret: masked, never offered to other programs through drag or copy.
    field->setEchoMode(QLineEdit::Password);
    const QString host = QUrl(VantoCreditsAccountManager::defaultPortalURL()).host();
    const QString prefix = QString::fromUtf16(connectionCodePrefix);
    field->setPlaceholderText(t(u"Paste "_s + host + u" connection code ("_s + prefix + u"…)…"_s,
                                host + u" bağlantı kodunu yapıştırın ("_s + prefix + u"…)…"_s));
    vantoGlassInputField(field, 8, 8, 6);
    row->addWidget(field, 1);
    auto *save = new VantoPrimaryButtonStyle(t(u"Save"_s, u"Kaydet"_s), m_body);
    save->setObjectName(u"saveConnectionCode"_s);
    save->setEnabled(!m_uiState.manualTokenInput().trimmed().isEmpty());
    connect(field, &QLineEdit::textEdited, &m_uiState, &VantoCreditsAuthUIState::setManualTokenInput);
    connect(&m_uiState, &VantoCreditsAuthUIState::manualTokenInputChanged, save, [save, field](const QString &input) {
        save->setEnabled(!input.trimmed().isEmpty());
        if (field->text() != input)
            field->setText(input);
    });
    connect(save, &QAbstractButton::clicked, this, &VantoCreditsAuthBlock::saveManualToken);
    row->addWidget(save);
    column->addLayout(row);
}
