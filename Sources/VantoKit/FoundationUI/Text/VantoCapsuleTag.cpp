/*
 * Draws a faded capsule behind a short text and, for the two action roles, turns clicks and keys
 * into clicked(). look() works out font, padding and opacities from role and prominence each time
 * it is asked, and a setter that changed something runs applyLook() to pass them on to the label.
 * The text takes one of two routes: QLabel draws it inside its contents margins, or paintCentred()
 * draws it when there is a symbol or fractional padding. applyLook(), sizeHint() and paintEvent()
 * each test for that route and must agree, or the padding would be counted twice or not at all.
 */
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"

#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoFocusMark.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

// Whole-pixel padding places the text at its padding; a half pixel centres the text in its
// box, so the half lands on both sides.
struct VantoCapsuleTag::Look {
    QFont font;
    QMarginsF padding;
    qreal fillOpacity;
    // A 1 px border in the colour at this opacity inside the edge; none at 0.
    qreal borderOpacity = 0;
    // Between the symbol and the text.
    qreal spacing = 4;
};

namespace {

bool capsuleWhole(qreal value)
{
    return value == qreal(qRound(value));
}

// True when a side has a fraction. A tag's 2.5 rounds to 3 and so differs, while a chip's 6 and 2
// come back unchanged. Contents margins are whole numbers and could not hold the half.
bool capsuleCentred(const QMarginsF &padding)
{
    return !capsuleWhole(padding.left()) || !capsuleWhole(padding.top()) || !capsuleWhole(padding.right()) ||
           !capsuleWhole(padding.bottom());
}

} // namespace

VantoCapsuleTag::VantoCapsuleTag(const QString &text, const QColor &color, Role role, QWidget *parent)
    : QLabel(parent)
    , m_color(color)
    , m_role(role)
{
    // Plain text, so markup characters show as typed.
    setTextFormat(Qt::PlainText);
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only actions take the focus; without it keyPressEvent() would get no Space or Return.
    if (isAction()) {
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Last, because it reads back the text and the role set above.
    applyLook();
}

VantoCapsuleTag::Look VantoCapsuleTag::look() const
{
    const bool faint = m_prominence == quiet;
    const bool lit = m_prominence == strong;
    switch (m_role) {
    // Fields left out keep their defaults: no border, and 4 px between symbol and text.
    case tag: return {vantoSystemFont(10, QFont::DemiBold), {7, 2.5, 7, 2.5}, 0.16};
    case chip: return {vantoSystemFont(10, QFont::Medium), {6, 2, 6, 2}, 0.14};
    case badge: return {vantoSystemFont(10, QFont::DemiBold), {6, 2, 6, 2}, 0.16};
    case status: return {vantoSystemFont(11, QFont::DemiBold), {9, 4, 9, 4}, 0.14, 0.35};
    case keys: return {vantoMonospaced(vantoSystemFont(9.5)), {4.5, 1, 4.5, 1}, 0.16};
    case counter: return {vantoMonospaced(vantoSystemFont(9.5, QFont::Bold)), {6, 2, 6, 2}, 0.24};
    case step:
        // A step still to come is in a muted colour, itself at half strength: its fill is 6 %.
        return {vantoSystemFont(9.5, faint ? QFont::Normal : QFont::DemiBold), {7, 3, 7, 3}, faint ? 0.12 : lit ? 0.22 : 0.14};
    case action: return {vantoSystemFont(11, QFont::DemiBold), {10, 5, 10, 5}, lit ? 0.30 : 0.14, lit ? 0.65 : 0.32, 5};
    case smallAction: return {vantoSystemFont(10, QFont::DemiBold), {8, 4, 8, 4}, lit ? 0.30 : 0.14, lit ? 0.65 : 0.32, 5};
    }
    // Reached only by a value outside the enum, which then looks like a badge.
    return {vantoSystemFont(10, QFont::DemiBold), {6, 2, 6, 2}, 0.16};
}

QColor VantoCapsuleTag::textColor() const
{
    // Only the text turns white; the fill and the border still come from m_color.
    return isAction() && m_prominence == strong ? QColor(Qt::white) : m_color;
}

QColor VantoCapsuleTag::fill() const
{
    return withOpacity(m_color, look().fillOpacity);
}

void VantoCapsuleTag::applyLook()
{
    const Look look = this->look();
    vantoPlainLabel(this, text(), look.font, textColor());
    // Margins are set only where QLabel measures and draws. On the other route sizeHint() and
    // paintCentred() work from the padding themselves, so margins left from before a symbol was
    // set are cleared.
    setContentsMargins(m_symbol.isEmpty() && !capsuleCentred(look.padding) ? look.padding.toMargins() : QMargins());
    updateGeometry();
    update();
}

void VantoCapsuleTag::setColor(const QColor &color)
{
    if (vantoAssign(m_color, color))
        applyLook();
}

void VantoCapsuleTag::setProminence(Prominence prominence)
{
    if (vantoAssign(m_prominence, prominence))
        applyLook();
}

void VantoCapsuleTag::setSymbol(const QString &symbolName)
{
    if (vantoAssign(m_symbol, symbolName))
        applyLook();
}

QSize VantoCapsuleTag::sizeHint() const
{
    const Look look = this->look();
    // QLabel counts the contents margins in its hint, so the padding is already in it.
    if (m_symbol.isEmpty() && !capsuleCentred(look.padding))
        return QLabel::sizeHint();
    const QFontMetricsF metrics(font());
    const QMarginsF &padding = look.padding;
    // A tag's text 30.4 wide asks for 30.4 + 14 = 44.4, which rounds to 44 and becomes 45 with the
    // spare pixel.
    if (m_symbol.isEmpty()) {
        // A pixel to spare, so rounding never cuts the last letter.
        return QSizeF(metrics.horizontalAdvance(text()) + padding.left() + padding.right(),
                      metrics.height() + padding.top() + padding.bottom())
            .toSize()
            .grownBy({0, 0, 1, 0});
    }
    const qreal symbol = VantoSymbolImage::sizeFor(font());
    const qreal width = symbol + (text().isEmpty() ? 0 : look.spacing) + metrics.horizontalAdvance(text());
    // Rounded up, so neither part loses a fraction: in an action, a 12 px symbol and a text 40.3
    // wide give 12 + 5 + 40.3 + 20 = 77.3, so 78.
    return QSize(qCeil(width + padding.left() + padding.right()),
                 qCeil(qMax(metrics.height(), symbol) + padding.top() + padding.bottom()));
}

void VantoCapsuleTag::paintEvent(QPaintEvent *event)
{
    const Look look = this->look();
    QPainter painter(this);
    // A painter starts in the application's direction, not the widget's: "leading" is the widget's.
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule goes first, as the focus mark and the text are drawn over it.
    VantoGlassShape::paint(painter, rect(), VantoGlassShape::capsule, fill(),
                           look.borderOpacity > 0 ? withOpacity(m_color, look.borderOpacity) : QColor());
    if (isAction() && VantoFocusMark::isShown(this))
        VantoFocusMark::paint(painter, rect(), VantoGlassShape::capsule);
    if (!m_symbol.isEmpty() || capsuleCentred(look.padding)) {
        paintCentred(painter, look);
        return;
    }
    // A widget takes one active painter at a time, and QLabel opens its own.
    painter.end();
    QLabel::paintEvent(event);
}

// The symbol and the text as one line, centred in the box; the text is cut with "…" if the
// box is narrower than asked for.
void VantoCapsuleTag::paintCentred(QPainter &painter, const Look &look)
{
    const QColor color = textColor();
    painter.setFont(font());
    painter.setPen(color);
    if (m_symbol.isEmpty()) {
        // Centred in the whole box: here the padding counts only towards the size asked for.
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const QFontMetricsF metrics(font());
    const QRectF inner = QRectF(rect()).marginsRemoved(look.padding);
    const qreal symbol = VantoSymbolImage::sizeFor(font());
    const qreal gap = text().isEmpty() ? 0 : look.spacing;
    // The text gets what the symbol and the gap leave, never less than 0. With a 12 px symbol, a
    // gap of 5 and a text 40 wide, an inner width of 100 keeps all 40 and starts 21.5 in; an inner
    // width of 50 leaves 33 for the text and starts at the edge.
    const qreal textWidth = qMax<qreal>(0, qMin(metrics.horizontalAdvance(text()), inner.width() - symbol - gap));
    qreal x = inner.left() + qMax<qreal>(0, (inner.width() - symbol - gap - textWidth) / 2);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Positions are worked out from left to right and mirrored within the inner box for
    // right-to-left. With the box from 10 to 90, a 12 px symbol at 10 moves to 10 + 90 - 10 - 12 =
    // 78 and ends at 90.
    const auto placed = [&](qreal left, qreal width) { return rightToLeft ? inner.left() + inner.right() - left - width : left; };
    VantoSymbolImage::paint(painter, m_symbol, QRectF(placed(x, symbol), inner.center().y() - symbol / 2, symbol, symbol), color);
    x += symbol + gap;
    // The half pixel of slack keeps rounding from cutting a text that just fits.
    painter.drawText(QRectF(placed(x, textWidth), inner.top(), textWidth, inner.height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     vantoShownIn(layoutDirection(), metrics.elidedText(text(), Qt::ElideRight, textWidth + 0.5)));
}

void VantoCapsuleTag::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the release comes here rather than to the widget beneath.
    if (isAction() && event->button() == Qt::LeftButton)
        return;
    QLabel::mousePressEvent(event);
}

void VantoCapsuleTag::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tag emits nothing, so a press can be called off by dragging away.
    if (isAction() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void VantoCapsuleTag::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (isAction() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}
