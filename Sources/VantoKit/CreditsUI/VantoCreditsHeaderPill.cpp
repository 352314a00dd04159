/*
 * Paints the pill by hand and drives its popover from one flag in m_uiState. Store and language
 * signals lead to refreshLook(), which renews the tooltip, the size and the picture, while label
 * and colours are worked out afresh from the store each time they are asked for. A click only
 * flips the flag; its change signal then opens or closes the popover through setPopoverShown().
 * The store is held by a QPointer, so its users check it first and fall back to the disconnected
 * look.
 */
#include "VantoKit/CreditsUI/VantoCreditsHeaderPill.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/CreditsUI/VantoCreditsWalletPopover.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// sizeHint() adds these measures up and paintEvent() walks through them from left to right, so a
// change to the layout must be made in both.
constexpr qreal horizontalPadding = 9;
constexpr qreal verticalPadding = 4.5;
constexpr qreal dotSize = 7;
constexpr qreal spacing = 5;
constexpr int symbolSize = 10;

// Measuring and drawing share this font; with two different ones the label would no longer fit the
// width that sizeHint() reserves.
QFont pillLabelFont() { return vantoSystemFont(11.5, QFont::DemiBold); }

} // namespace

void VantoCreditsHeaderPillUIState::setIsPopoverPresented(bool presented)
{
    vantoAssign(m_isPopoverPresented, presented, this, &VantoCreditsHeaderPillUIState::isPopoverPresentedChanged);
}

VantoCreditsHeaderPill::VantoCreditsHeaderPill(VantoCreditsAccountStore &store, const QColor &accentColor,
                                               std::optional<VantoLanguage> language, QWidget *parent)
    : QAbstractButton(parent)
    , m_store(&store)
    , m_accentColor(accentColor)
    , m_languageOverride(language)
{
    setObjectName(u"creditsHeaderPill"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The braced list needs one pointer type for all its elements, so a signal with another
    // signature needs a connect of its own.
    for (auto signal : {&VantoCreditsAccountStore::isSignedInChanged, &VantoCreditsAccountStore::isRefreshingChanged})
        connect(&store, signal, this, &VantoCreditsHeaderPill::refreshLook);
    connect(&store, &VantoCreditsAccountStore::profileChanged, this, &VantoCreditsHeaderPill::refreshLook);
    connect(&m_uiState, &VantoLanguageAwareUIState::languageRevisionChanged, this, &VantoCreditsHeaderPill::applyLanguage);
    // The popover follows the flag and not the click, so a caller that sets the flag through
    // uiState() takes the same path as the mouse.
    connect(&m_uiState, &VantoCreditsHeaderPillUIState::isPopoverPresentedChanged, this,
            &VantoCreditsHeaderPill::setPopoverShown);
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_uiState.setIsPopoverPresented(!m_uiState.isPopoverPresented()); });
    refreshLook();
}

// The popover is created without being given the pill as its parent, so it is deleted here. If it
// was never opened, or is already gone, the QPointer is null and the delete does nothing.
VantoCreditsHeaderPill::~VantoCreditsHeaderPill() { delete m_popover; }

// Asked anew on each call and not stored, so a pill without an override follows the current
// language.
VantoLanguage VantoCreditsHeaderPill::language() const
{
    return m_languageOverride.value_or(VantoLanguage::current());
}

QString VantoCreditsHeaderPill::t(const QString &en, const QString &tr) const { return vantoText(en, tr, language()); }

// Dereferences the store and the profile unchecked: callers must first make sure that both exist,
// as pillLabel() and tooltipText() do.
QString VantoCreditsHeaderPill::amountText() const
{
    const VantoCreditAccountProfile profile = *m_store->profile();
    // A unit below 2 counts as 1, which also rules out a division by zero. With 2500000 available,
    // a unit of 1000000 gives 2.5, while a unit of 0 gives 2500000.
    const qint64 unit = profile.creditUnitMicros >= 2 ? profile.creditUnitMicros : 1;
    return VantoCreditsUIFormatter::formatCredits(double(profile.availableMicros) / double(unit), language()) + u' ' +
           t(u"cr"_s, u"kr"_s);
}

QString VantoCreditsHeaderPill::pillLabel() const
{
    // Being signed in is not enough: until a profile is there, the plain word is shown instead of
    // an amount.
    if (m_store && m_store->isSignedIn() && m_store->profile())
        return amountText();
    return t(u"Credits"_s, u"Kredi"_s);
}

QString VantoCreditsHeaderPill::tooltipText() const
{
    const QString host = QUrl(VantoCreditsAccountManager::defaultPortalURL()).host();
    if (!m_store || !m_store->isSignedIn() || !m_store->profile())
        return t(u"Connect your "_s + host + u" shared credits wallet"_s, host + u" ortak kredi cüzdanınızı bağlayın"_s);
    // Without an email in the profile the portal's host takes its place. Of several budget
    // warnings only the first one's message is appended.
    QString text = amountText() + u" · "_s + m_store->profile()->email.value_or(host);
    if (const QList<VantoBudgetWarning> warnings = m_store->budgetWarnings(); !warnings.isEmpty())
        text += u" — "_s + warnings.first().message;
    return text;
}

QColor VantoCreditsHeaderPill::dotColor() const
{
    return VantoCreditsViewParts::healthColor(m_store ? m_store->healthStatus() : VantoCreditsHealthStatus::disconnected);
}

QColor VantoCreditsHeaderPill::borderColor() const
{
    switch (m_store ? m_store->healthStatus() : VantoCreditsHealthStatus::disconnected) {
    case VantoCreditsHealthStatus::warning:
        return withOpacity(VantoGlassTokens::warning(), 0.55);
    case VantoCreditsHealthStatus::critical:
        return withOpacity(VantoGlassTokens::danger(), 0.65);
    default:
        return VantoGlassTokens::borderSubtle();
    }
}

// An invalid colour means "no symbol"; sizeHint() and paintEvent() both test for it, so reserved
// room and drawing agree. A low balance or a budget warning is enough to show the symbol even when
// the health is good, and it then gets the warning colour; only critical health gives the danger
// colour.
QColor VantoCreditsHeaderPill::warningColor() const
{
    if (!m_store || !m_store->isSignedIn())
        return {};
    const VantoCreditsHealthStatus health = m_store->healthStatus();
    const bool shown = (m_store->profile() && m_store->profile()->lowBalance) || !m_store->budgetWarnings().isEmpty() ||
                       health == VantoCreditsHealthStatus::warning || health == VantoCreditsHealthStatus::critical;
    if (!shown)
        return {};
    return health == VantoCreditsHealthStatus::critical ? VantoGlassTokens::danger() : VantoGlassTokens::warning();
}

QSize VantoCreditsHeaderPill::sizeHint() const
{
    // A label 40 wide gives 9 * 2 + 7 + 5 + 40 = 70, and 85 with the symbol and its gap. Fractions
    // are rounded up so that the text is not cut.
    const QFontMetricsF metrics(pillLabelFont());
    qreal width = horizontalPadding * 2 + dotSize + spacing + metrics.horizontalAdvance(pillLabel());
    if (warningColor().isValid())
        width += spacing + symbolSize;
    return QSize(qCeil(width), qCeil(metrics.height() + verticalPadding * 2));
}

void VantoCreditsHeaderPill::applyLanguage()
{
    refreshLook();
}

void VantoCreditsHeaderPill::refreshLook()
{
    if (m_popover)
        m_popover->setLanguage(language());
    setToolTip(tooltipText());
    // The label is painted and no child widget holds it, so the property makes the shown text
    // readable from outside.
    setProperty("vantoDisplayedTexts", QStringList{pillLabel()});
    // The size policy is fixed, so the layout must be told to ask for sizeHint() again when the
    // label or the symbol changes.
    updateGeometry();
    QWidget::update();
}

void VantoCreditsHeaderPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    VantoGlassShape::paint(painter, bounds, VantoGlassShape::capsule, VantoGlassTokens::surface2(), borderColor());
    qreal x = horizontalPadding;
    const qreal middle = bounds.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(QRectF(x, middle - dotSize / 2, dotSize, dotSize));
    x += dotSize + spacing;
    painter.setFont(pillLabelFont());
    painter.setPen(VantoGlassTokens::textPrimary());
    const QString label = pillLabel();
    const qreal labelWidth = QFontMetricsF(pillLabelFont()).horizontalAdvance(label);
    // One pixel more than the measured advance leaves slack for the last glyph.
    painter.drawText(QRectF(x, 0, labelWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    x += labelWidth + spacing;
    if (const QColor warning = warningColor(); warning.isValid())
        VantoSymbolImage::paint(painter, u"exclamationmark.triangle.fill"_s,
                                QRectF(x, middle - symbolSize / 2.0, symbolSize, symbolSize), warning);
}

void VantoCreditsHeaderPill::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    if (m_store)
        m_store->refreshIfStale(300);
}

void VantoCreditsHeaderPill::setPopoverShown(bool shown)
{
    if (!shown) {
        // When the popover closes by itself, its closed signal clears the flag and control comes
        // back here. The round ends there, since clearing the flag again changes nothing.
        if (m_popover)
            m_popover->close();
        return;
    }
    if (!m_store)
        return;
    // Made on the first opening and then reused, so the window flags and the connection are set up
    // once.
    if (!m_popover) {
        m_popover = new VantoCreditsWalletPopover(*m_store, m_accentColor, language());
        // A Qt::Popup window also closes on a click outside it, without the flag being touched;
        // the connection below brings the flag back in step.
        m_popover->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        connect(m_popover, &VantoCreditsWalletPopover::closed, this, [this] { m_uiState.setIsPopoverPresented(false); });
    }
    m_popover->setLanguage(language());
    // Under the pill, its left edge at the pill's.
    m_popover->move(mapToGlobal(QPoint(0, height() + 4)));
    m_popover->show();
}
