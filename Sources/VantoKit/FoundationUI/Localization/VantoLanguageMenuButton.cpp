/*
 * Shows the interface language on a self-painted capsule button and changes it through a pop-up
 * menu. `refresh` rebuilds the text, tool tip and menu entries from `m_language` and `m_uiState`.
 * A choice goes to `m_uiState`, which stores it and calls `m_onSelect`. After construction
 * `m_language` changes only in `setLanguage`, so a host that uses a callback has to pass the new
 * language back.
 */
#include "VantoKit/FoundationUI/Localization/VantoLanguageMenuButton.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr qreal kGlyphSize = 11;
constexpr qreal kSpacing = 4;
constexpr qreal kHorizontalPadding = 8;
constexpr qreal kVerticalPadding = 4;

QFont labelFont()
{
    return vantoSystemFont(11, QFont::DemiBold);
}

// A globe: the outline, the equator and one meridian.
void drawGlobe(QPainter &painter, const QRectF &box)
{
    // The 1 px pen reaches half a pixel beyond its path, so an inset of 0.75 keeps the outline
    // within the box. From 11 the globe becomes 9.5 wide and the meridian 4.75.
    const QRectF globe = box.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.drawEllipse(globe);
    painter.drawEllipse(QRectF(globe.center().x() - globe.width() / 4, globe.top(), globe.width() / 2, globe.height()));
    painter.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
}

} // namespace

VantoLanguageMenuButton::VantoLanguageMenuButton(VantoLanguage language, OnSelect onSelect, QWidget *parent)
    : QToolButton(parent)
    , m_language(language)
    , m_onSelect(std::move(onSelect))
{
    setFont(labelFont());
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *menu = new QMenu(this);
    setMenu(menu);
    // The entries are rebuilt just before the menu opens, but the stored preference is not read
    // again here; that happens in `showEvent` and `setLanguage`.
    connect(menu, &QMenu::aboutToShow, this, &VantoLanguageMenuButton::refresh);
    refresh();
}

VantoLanguageMenuButton::VantoLanguageMenuButton(VantoLanguage *selection, QWidget *parent)
    : VantoLanguageMenuButton(*selection, {}, parent)
{
    // The delegated constructor got an empty callback; the real one is set here because it needs
    // `this`. It calls `setLanguage`, so the button follows each choice without help from a host.
    m_onSelect = [this, selection](VantoLanguage chosen) {
        *selection = chosen;
        setLanguage(chosen);
    };
}

void VantoLanguageMenuButton::setLanguage(VantoLanguage language)
{
    m_language = language;
    // The language may have been chosen elsewhere while the button is on screen.
    m_uiState.syncFromDefaults();
    refresh();
    // The width is fixed to the size hint, which depends on the short code: going from "EN" to
    // "PT-PT" needs a new layout, not just a repaint.
    updateGeometry();
    update();
}

void VantoLanguageMenuButton::showEvent(QShowEvent *event)
{
    m_uiState.syncFromDefaults();
    refresh();
    QToolButton::showEvent(event);
}

void VantoLanguageMenuButton::refresh()
{
    setText(m_language.shortCode());
    setToolTip(vantoText(QStringLiteral("Language"), QStringLiteral("Dil"), m_language));

    QMenu *entries = menu();
    // Rebuilt while one of its actions may still be emitting (a host re-rendering from its
    // callback): the old actions go later, not now.
    for (QAction *old : entries->actions()) {
        // Removing an action only takes it off the menu, so it must be deleted separately.
        entries->removeAction(old);
        old->deleteLater();
    }
    QAction *system = entries->addAction(VantoLanguagePickerState::systemEntryText(m_language));
    // Only the active entry is checkable, so the others carry no check state. Clicking the active
    // entry would toggle its check off; the `refresh` after each choice builds it anew.
    system->setCheckable(m_uiState.isFollowingSystem());
    system->setChecked(m_uiState.isFollowingSystem());
    connect(system, &QAction::triggered, this, [this] {
        m_uiState.chooseSystem(m_onSelect);
        refresh();
    });
    entries->addSeparator();
    for (VantoLanguage entry : VantoLanguage::sortedCases()) {
        QAction *action = entries->addAction(entry.displayName());
        // While the system is followed, no language is checked, even the one equal to
        // `m_language`, so the menu never shows two checks.
        const bool active = !m_uiState.isFollowingSystem() && entry == m_language;
        action->setCheckable(active);
        action->setChecked(active);
        action->setData(entry.rawValue());
        connect(action, &QAction::triggered, this, [this, entry] {
            m_uiState.chooseLanguage(entry, m_onSelect);
            refresh();
        });
    }
}

QSize VantoLanguageMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Must add up the same parts as `paintEvent`: a code 25 wide gives 11 + 4 + 25 = 40, and 56
    // with the padding on both sides.
    const qreal contentWidth = kGlyphSize + kSpacing + metrics.horizontalAdvance(m_language.shortCode());
    const qreal contentHeight = qMax(kGlyphSize, metrics.height());
    return QSize(qCeil(contentWidth + 2 * kHorizontalPadding), qCeil(contentHeight + 2 * kVerticalPadding));
}

void VantoLanguageMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px border falls on whole pixels and is not cut off at the widget's
    // edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, VantoGlassTokens::surface2());
    painter.setPen(QPen(VantoGlassTokens::borderSubtle(), 1));
    painter.drawPath(capsule);

    const QFontMetricsF metrics(font());
    const QString code = m_language.shortCode();
    const qreal contentWidth = kGlyphSize + kSpacing + metrics.horizontalAdvance(code);
    // Centred as a group, globe first in the reading direction.
    const qreal left = (width() - contentWidth) / 2;
    const qreal middle = height() / 2.0;
    QRectF glyph(left, middle - kGlyphSize / 2, kGlyphSize, kGlyphSize);
    QRectF label(left + kGlyphSize + kSpacing, 0, metrics.horizontalAdvance(code), height());
    // Right to left, the group is mirrored within the same span. With a width of 60 and content of
    // 40, `left` is 10: the globe moves from 10–21 to 39–50, and a label 25 wide from 25–50 to
    // 10–35.
    if (layoutDirection() == Qt::RightToLeft) {
        glyph.moveRight(width() - left);
        label.moveRight(glyph.left() - kSpacing);
    }
    painter.setPen(QPen(VantoGlassTokens::textPrimary(), 1));
    painter.setBrush(Qt::NoBrush);
    drawGlobe(painter, glyph);
    painter.setFont(font());
    painter.drawText(label, Qt::AlignCenter, code);
}
