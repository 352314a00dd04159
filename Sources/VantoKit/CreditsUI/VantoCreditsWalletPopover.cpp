/*
 * Builds the wallet as one replaceable widget, m_body, and keeps it in step with the store.
 * rebuild() picks the connected or unconnected layout, records the choice in m_shownConnected and
 * creates empty holders; the refresh methods then fill those holders from the store's current
 * state. Later store signals refill single holders, and the whole body is replaced only when the
 * connection state or the language changes, because that restarts the embedded budget and sign-in
 * blocks. Clicks go the other way: they call the store, and the outcome comes back through its
 * signals.
 */
#include "VantoKit/CreditsUI/VantoCreditsWalletPopover.h"

#include "VantoKit/Chrome/VantoDot.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/CreditsUI/VantoAppBudgetEditorBlock.h"
#include "VantoKit/CreditsUI/VantoAppBudgetSummaryBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int popoverWidth = 352;
// The alpha is qRound(247.35) = 247 of 255, so a little of what lies behind shows through; this
// relies on the translucent attribute set in the constructor.
const QColor background(18, 21, 40, qRound(0.97 * 255));

// Converts before dividing, so fractions survive: 2,500,000 micros at a unit of 1,000,000 give
// 2.5. A unit below 2, zero and negative ones included, counts as 1, which rules out a division by
// zero.
double credits(qint64 micros, qint64 unit) { return double(micros) / double(unit >= 2 ? unit : 1); }

} // namespace

VantoCreditsWalletPopover::VantoCreditsWalletPopover(VantoCreditsAccountStore &store, const QColor &accentColor,
                                                     std::optional<VantoLanguage> language, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_accentColor(accentColor)
    , m_languageOverride(language)
    , m_column(VantoBoxLayout::column(this, 0))
{
    setObjectName(u"creditsWalletPopover"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(popoverWidth);
    // Dark whatever the system's appearance.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, background);
    dark.setColor(QPalette::WindowText, VantoGlassTokens::textPrimary());
    dark.setColor(QPalette::Base, QColor(30, 33, 52));
    dark.setColor(QPalette::Text, VantoGlassTokens::textPrimary());
    dark.setColor(QPalette::ToolTipBase, background);
    dark.setColor(QPalette::ToolTipText, VantoGlassTokens::textPrimary());
    setPalette(dark);

    // Rebuilds only if the state differs from the one the body was built for; otherwise the
    // embedded blocks would start afresh on ordinary updates.
    const auto sectionCheck = [this] {
        if (isConnected() != m_shownConnected)
            rebuild();
    };
    connect(&store, &VantoCreditsAccountStore::isSignedInChanged, this, sectionCheck);
    connect(&store, &VantoCreditsAccountStore::profileChanged, this, [this, sectionCheck] {
        // The section check comes first: if the profile has just arrived, rebuild() creates the
        // account holder that refreshAccount() then fills.
        sectionCheck();
        refreshHeader();
        refreshAccount();
    });
    // Both places that show a running refresh follow this flag: the header swaps its button for a
    // spinner, the action row disables its Refresh button.
    connect(&store, &VantoCreditsAccountStore::isRefreshingChanged, this, [this] {
        refreshHeader();
        refreshActions();
    });
    connect(&store, &VantoCreditsAccountStore::lastErrorChanged, this, &VantoCreditsWalletPopover::refreshError);
    connect(&m_uiState, &VantoLanguageAwareUIState::languageRevisionChanged, this, &VantoCreditsWalletPopover::applyLanguage);
    rebuild();
}

// Without an override this follows the application's language at the time of each call; texts
// already on screen keep theirs until rebuild().
VantoLanguage VantoCreditsWalletPopover::language() const { return m_languageOverride.value_or(VantoLanguage::current()); }

void VantoCreditsWalletPopover::setLanguage(std::optional<VantoLanguage> language)
{
    if (!vantoAssign(m_languageOverride, language))
        return;
    rebuild();
}

QString VantoCreditsWalletPopover::t(const QString &en, const QString &tr) const { return vantoText(en, tr, language()); }

// A sign-in without a profile counts as not connected, so code behind this check may dereference
// both the store and its profile.
bool VantoCreditsWalletPopover::isConnected() const { return m_store && m_store->isSignedIn() && m_store->profile(); }

void VantoCreditsWalletPopover::applyLanguage()
{
    rebuild();
}

void VantoCreditsWalletPopover::rebuild()
{
    VantoCreditsViewParts::retire(m_body);
    m_body = new QWidget(this);
    auto *column = VantoBoxLayout::column(m_body, 12, {14, 14, 14, 14});
    // Set before the branch and the refresh calls below: refreshActions() picks its buttons from
    // this value, so they match the layout being built.
    m_shownConnected = isConnected();

    m_header = VantoCreditsViewParts::holder(m_body);
    column->addWidget(m_header);
    if (m_shownConnected) {
        m_account = VantoCreditsViewParts::holder(m_body);
        column->addWidget(m_account);
        column->addWidget(VantoCreditsViewParts::divider(m_body));
        // Placed directly in the column, not in a holder, so store updates leave it alone and only
        // a rebuild replaces it.
        column->addWidget(new VantoAppBudgetEditorBlock(*m_store, language(), m_body));
        column->addWidget(VantoCreditsViewParts::divider(m_body));
        m_actions = VantoCreditsViewParts::holder(m_body);
        column->addWidget(m_actions);
        column->addWidget(new VantoCreditsAuthBlock(*m_store, m_accentColor, language(), true, m_body));
    } else {
        const QString host = QUrl(VantoCreditsAccountManager::defaultPortalURL()).host();
        QLabel *explanation = vantoPlainLabel(
            new QLabel(m_body),
            t(u"Connect your "_s + host +
                  u" account once to share Tavenmoor AI credits and per-app spending limits across all Tavenmoor apps."_s,
              u"Tek seferde "_s + host +
                  u" hesabınızı bağlayarak tüm Tavenmoor uygulamalarında ortak AI kredisi ve uygulama bazlı harcama limiti kullanın."_s),
            vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
        explanation->setObjectName(u"explanation"_s);
        explanation->setWordWrap(true);
        column->addWidget(explanation);
        column->addWidget(new VantoCreditsAuthBlock(*m_store, m_accentColor, language(), true, m_body));
        column->addWidget(VantoCreditsViewParts::divider(m_body));
        m_actions = VantoCreditsViewParts::holder(m_body);
        column->addWidget(m_actions);
    }
    m_error = VantoCreditsViewParts::holder(m_body);
    column->addWidget(m_error);
    m_column->addWidget(m_body);
    // The holders must exist by now. Each call fills its own and refits the height;
    // refreshAccount() returns early when not connected, as that layout creates no account holder.
    refreshHeader();
    refreshAccount();
    refreshActions();
    refreshError();
}

// Cached layout sizes are dropped first, because a refilled holder may have changed them. Wrapped
// labels make the height depend on the width, so it is asked for at 352 pixels; the plain size
// hint serves only when no item depends on the width.
void VantoCreditsWalletPopover::fitHeight()
{
    const auto fit = [this] {
        m_column->invalidate();
        resize(popoverWidth, m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(popoverWidth)
                                                           : m_column->totalSizeHint().height());
    };
    // This pass sizes the popover at once; the queued one is dropped if the popover is destroyed
    // first.
    fit();
    // Parts added while shown are polished (their fonts settled) once posted events have run.
    if (isVisible())
        QMetaObject::invokeMethod(this, fit, Qt::QueuedConnection);
}

void VantoCreditsWalletPopover::refreshHeader()
{
    if (m_header)
        VantoCreditsViewParts::refill(m_header, header());
    fitHeight();
}

QWidget *VantoCreditsWalletPopover::header()
{
    auto *row = new QWidget;
    auto *layout = VantoBoxLayout::row(row, 8);
    auto *dot = new VantoDot(8, VantoCreditsViewParts::healthColor(m_store ? m_store->healthStatus() : VantoCreditsHealthStatus::disconnected), row);
    dot->setObjectName(u"healthDot"_s);
    layout->addWidget(dot);
    layout->addWidget(vantoPlainLabel(new QLabel(row), t(u"Tavenmoor Credits"_s, u"Tavenmoor Kredisi"_s),
                                      vantoSystemFont(13.5, QFont::Bold), VantoGlassTokens::textPrimary()));
    layout->addStretch();
    // The spinner takes the button's place while a refresh runs, so the header offers no second
    // click; isRefreshingChanged later brings the button back.
    const bool refreshing = m_store && m_store->isRefreshing();
    if (refreshing) {
        auto *spinner = new VantoSpinner(VantoSpinner::mini, row);
        spinner->setObjectName(u"refreshing"_s);
        layout->addWidget(spinner);
    } else {
        auto *refresh = new QToolButton(row);
        refresh->setObjectName(u"refreshIcon"_s);
        refresh->setAutoRaise(true);
        refresh->setIcon(VantoSymbolImage::icon(u"arrow.clockwise"_s, VantoGlassTokens::textSecondary()));
        refresh->setIconSize(QSize(12, 12));
        refresh->setToolTip(t(u"Refresh"_s, u"Yenile"_s));
        refresh->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
        // The store is held by a QPointer and may be gone by the time of the click, hence the
        // check inside the handler.
        connect(refresh, &QAbstractButton::clicked, this, [this] {
            if (m_store)
                m_store->refresh();
        });
        layout->addWidget(refresh);
    }
    return row;
}

void VantoCreditsWalletPopover::refreshAccount()
{
    // Both guards matter: only the connected layout sets m_account, and balanceCard() dereferences
    // the profile without a check of its own.
    if (!m_account || !isConnected())
        return;
    auto *part = new QWidget;
    auto *column = VantoBoxLayout::column(part, 12);
    column->addWidget(balanceCard());
    column->addWidget(new VantoAppBudgetSummaryBlock(m_store->currentAppName(), m_store->currentAppBudget(),
                                                     m_store->budgetWarnings(), language(), part));
    VantoCreditsViewParts::refill(m_account, part);
    fitHeight();
}

// Credits and dollars use different scales: credits divide by the account's own unit, dollars by a
// fixed 1,000,000 micros. With 12,500,000 available and a unit of 10,000 the figures are 1250
// credits and $12.50. Call it only while isConnected() holds.
QWidget *VantoCreditsWalletPopover::balanceCard()
{
    const VantoCreditAccountProfile profile = *m_store->profile();
    auto *content = new QWidget;
    auto *column = VantoBoxLayout::column(content, 4);

    auto *amounts = VantoBoxLayout::row(nullptr, 8);
    QLabel *balance = vantoPlainLabel(
        new QLabel(content),
        VantoCreditsUIFormatter::formatCredits(credits(profile.availableMicros, profile.creditUnitMicros), language()) + u' ' +
            t(u"cr"_s, u"kr"_s),
        vantoSystemFont(22, QFont::Bold), VantoGlassTokens::textPrimary());
    balance->setObjectName(u"balance"_s);
    // Baseline alignment puts the 22 point balance and the 11.5 point dollar figure on one text
    // line.
    amounts->addWidget(balance, 0, Qt::AlignBaseline);
    double dollars = double(profile.availableMicros) / 1000000.0;
    // A negative balance reads as $0.00 in this figure.
    if (!std::isfinite(dollars) || dollars < 0)
        dollars = 0;
    QLabel *usd = vantoPlainLabel(new QLabel(content), u"≈ "_s + QString::asprintf("$%.2f", dollars), vantoSystemFont(11.5),
                                  VantoGlassTokens::textSecondary());
    usd->setObjectName(u"dollars"_s);
    amounts->addWidget(usd, 0, Qt::AlignBaseline);
    amounts->addStretch();
    column->addLayout(amounts);

    auto *details = VantoBoxLayout::row(nullptr, 6);
    if (profile.email && !profile.email->isEmpty()) {
        QLabel *email = vantoPlainLabel(new QLabel(content), *profile.email, vantoSystemFont(11.5), VantoGlassTokens::textSecondary());
        email->setObjectName(u"email"_s);
        // An explicit minimum replaces the label's own, which is as wide as its text, so the row
        // can squeeze the address.
        email->setMinimumWidth(40);
        // Cuts the middle out of an address wider than 352 - 140 = 212 pixels, keeping its start
        // and the end of its domain. It measures with the label's font, so the font has to be set
        // before this.
        email->setText(QFontMetrics(email->font()).elidedText(*profile.email, Qt::ElideMiddle, popoverWidth - 140));
        details->addWidget(email);
    }
    if (profile.heldMicros >= 1) {
        QLabel *held = vantoPlainLabel(
            new QLabel(content),
            u"· "_s + t(u"Held"_s, u"Bloke"_s) + u": "_s +
                VantoCreditsUIFormatter::formatCredits(credits(profile.heldMicros, profile.creditUnitMicros), language()),
            vantoSystemFont(10.5), VantoGlassTokens::textMuted());
        held->setObjectName(u"held"_s);
        details->addWidget(held);
    }
    details->addStretch();
    column->addLayout(details);
    auto *card = new VantoGlassCard(10, 10, content);
    card->setObjectName(u"balanceCard"_s);
    return card;
}

void VantoCreditsWalletPopover::refreshActions()
{
    // Uses the state the column was built for, not a fresh isConnected(), so the buttons fit the
    // layout around them.
    if (m_actions)
        VantoCreditsViewParts::refill(m_actions, actionButtons(m_shownConnected));
    fitHeight();
}

QWidget *VantoCreditsWalletPopover::actionButtons(bool connected)
{
    auto *buttons = new QWidget;
    auto *flow = new VantoFlowLayout(7, 7, buttons);
    // Names, connects and places one button, then returns it for further adjustment, as Refresh
    // needs. The generic parameter lets each caller pass its own lambda type.
    const auto add = [&](VantoStyledButton *button, const QString &name, auto action) {
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, action);
        flow->addWidget(button);
        return button;
    };
    // The language is read at the click, so the page opens in the one in force then.
    const auto topUp = [this] {
        if (m_store)
            m_store->openTopUpPage(language());
    };
    const auto portal = [this] {
        if (m_store)
            m_store->openBudgetsPage(language());
    };
    const QString topUpTitle = t(u"Top Up ↗"_s, u"Kredi Yükle ↗"_s);
    if (connected)
        add(new VantoPrimaryButtonStyle(topUpTitle, buttons), u"topUp"_s, topUp);
    else
        add(new VantoGlassButtonStyle(topUpTitle, false, buttons), u"topUp"_s, topUp);
    add(new VantoGlassButtonStyle(t(u"Manage in Portal ↗"_s, u"Portalda Yönet ↗"_s), false, buttons), u"portal"_s, portal);
    if (connected) {
        VantoStyledButton *refresh = add(new VantoGlassButtonStyle(t(u"Refresh"_s, u"Yenile"_s), false, buttons), u"refresh"_s, [this] {
            if (m_store)
                m_store->refresh();
        });
        // Decided once per row; the button comes back enabled because refreshActions() builds a
        // new row when isRefreshing changes.
        refresh->setEnabled(!(m_store && m_store->isRefreshing()));
        add(new VantoGlassButtonStyle(t(u"Sign Out"_s, u"Çıkış"_s), false, buttons), u"signOut"_s, [this] {
            if (m_store)
                m_store->signOut();
        });
    }
    return buttons;
}

void VantoCreditsWalletPopover::refreshError()
{
    if (!m_error)
        return;
    // A missing store, a missing error and an empty text are treated alike: refill() then gets a
    // null banner in place of the previous one.
    const std::optional<QString> error = m_store ? m_store->lastError() : std::nullopt;
    QWidget *banner = nullptr;
    if (error && !error->isEmpty()) {
        banner = VantoCreditsViewParts::messageRow(u"exclamationmark.triangle.fill"_s, VantoGlassTokens::warning(), *error, VantoGlassTokens::danger(),
                            11, 0.16, 0, nullptr);
        banner->setObjectName(u"errorBanner"_s);
    }
    VantoCreditsViewParts::refill(m_error, banner);
    fitHeight();
}

// With the translucent attribute Qt paints no background of its own, so this fill is what gives
// the column its colour.
void VantoCreditsWalletPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

void VantoCreditsWalletPopover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible here, so this also queues the second pass, which the
    // fits made before showing skipped.
    fitHeight();
    if (m_store)
        m_store->refreshIfStale(300);
}

void VantoCreditsWalletPopover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Sent on any hide, not only on an explicit close.
    emit closed();
}
