/*
 * Measures, lays out and paints a button's label, and keeps its size hint, tooltip and spinner in
 * step with it. titleAdvance() and leadingSize() feed both the size hints and labelGeometry(),
 * from which paintEvent() draws; subclasses supply the background and the colours. The stored
 * text() has passed through vantoActionText(), so measuring and drawing read title() instead.
 * Changes that can move the label call updateGeometry() for the layout, and most also call
 * resizeEvent() directly, since the button's size may stay the same.
 */
#include "VantoKit/Chrome/VantoStyledButton.h"

#include "VantoKit/FoundationUI/Design/VantoFocusMark.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

VantoStyledButton::VantoStyledButton(const QString &title, Metrics metrics, QWidget *parent)
    : QAbstractButton(parent)
    , m_metrics(metrics)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // As wide as its label; narrower (the title cut, shown whole as a tooltip) only where the
    // row has no more room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // During construction the virtual isTitleCut() reached from here is this class's own, not a
    // subclass's override.
    setTitle(title);
}

void VantoStyledButton::setTitle(const QString &title)
{
    setText(vantoActionText(title));
    updateGeometry();
    updateCutTitleToolTip();
}

void VantoStyledButton::updateCutTitleToolTip()
{
    // A cut title shows whole in the tooltip, before the one the caller set, if any.
    const QString shown = title();
    const bool cut = !shown.isEmpty() && isTitleCut();
    // Once the title fits again the caller's tooltip comes back alone. A cut "Save all" with the
    // caller's "Saves every tab" shows both, on two lines.
    const QString wanted = !cut ? m_callerToolTip : m_callerToolTip.isEmpty() ? shown : shown + u'\n' + m_callerToolTip;
    if (toolTip() == wanted)
        return;
    // setToolTip() delivers ToolTipChange before it returns. The flag lets event() tell this
    // change from the caller's; without it the combined text would be stored as the caller's and
    // grow again.
    m_settingToolTip = true;
    setToolTip(wanted);
    m_settingToolTip = false;
}

bool VantoStyledButton::isTitleCut() const
{
    // A wrapping title runs short of height, not width.
    if (m_titleWraps)
        return height() < heightForWidth(width());
    return width() < sizeHint().width();
}

void VantoStyledButton::setTitleWraps(bool wraps)
{
    if (!vantoAssign(m_titleWraps, wraps))
        return;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    // A Fixed policy would hold the button to the one-line height of sizeHint(); Minimum lets the
    // layout give it more.
    if (wraps && policy.verticalPolicy() == QSizePolicy::Fixed)
        policy.setVerticalPolicy(QSizePolicy::Minimum);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

bool VantoStyledButton::hasHeightForWidth() const
{
    return m_titleWraps;
}

int VantoStyledButton::heightForWidth(int width) const
{
    const int oneLine = sizeHint().height();
    if (!m_titleWraps)
        return oneLine;
    const QSizeF leading = leadingSize();
    const qreal gap = !leading.isEmpty() && !title().isEmpty() ? m_metrics.iconSpacing : 0;
    // The same sum as in labelGeometry(), so the height promised matches the lines painted. Width
    // 100, padding 10, a symbol of 16 and spacing 6 leave 100 - 20 - 16 - 6 = 58.
    const qreal room = width - 2 * m_metrics.horizontalPadding - leading.width() - gap;
    if (!wrapsIn(room))
        return oneLine;
    // The huge height leaves the number of lines open, and the minimum width of 1 keeps the
    // rectangle valid when padding takes up all the room.
    const QRectF lines = QFontMetricsF(font()).boundingRect(QRectF(0, 0, qMax<qreal>(1, room), 1e6),
                                                            Qt::TextWordWrap, title());
    return qMax(oneLine, qCeil(qMax(lines.height(), leading.height()) + 2 * m_metrics.verticalPadding));
}

bool VantoStyledButton::wrapsIn(qreal room) const
{
    // Half a pixel of slack keeps rounding from wrapping a title that fits; paintEvent() allows
    // the same before it elides.
    return m_titleWraps && !title().isEmpty() && titleAdvance() > room + 0.5;
}

bool VantoStyledButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange && !m_settingToolTip) {
        // A tooltip set from outside is kept as the caller's, then combined with the title at once
        // if that is cut.
        m_callerToolTip = toolTip();
        updateCutTitleToolTip();
    }
    return QAbstractButton::event(event);
}

void VantoStyledButton::setMetrics(const Metrics &metrics)
{
    m_metrics = metrics;
    updateGeometry();
    resizeEvent(nullptr);
    update();
}

QString VantoStyledButton::title() const
{
    return vantoShownText(text());
}

void VantoStyledButton::setSymbol(const QString &symbolName)
{
    if (!vantoAssign(m_symbol, symbolName))
        return;
    updateGeometry();
    resizeEvent(nullptr);
    update();
}

void VantoStyledButton::setSymbolColor(const QColor &color)
{
    m_symbolColor = color;
    update();
}

void VantoStyledButton::setBusy(bool busy)
{
    if (!vantoAssign(m_busy, busy))
        return;
    // Made at the first busy state and only hidden afterwards. leadingSize() uses the pointer
    // unchecked while m_busy is set, so the spinner must exist before anything below asks for the
    // layout.
    if (busy && !m_spinner) {
        m_spinner = new VantoSpinner(VantoSpinner::mini, this);
        m_spinner->setColor(labelColor());
    }
    if (m_spinner)
        m_spinner->setVisible(busy);
    updateGeometry();
    resizeEvent(nullptr);
    update();
}

QSizeF VantoStyledButton::leadingSize() const
{
    if (m_busy)
        return QSizeF(m_spinner->sizeHint());
    if (m_symbol.isEmpty())
        return QSizeF();
    const int side = VantoSymbolImage::sizeFor(font());
    return QSizeF(side, side);
}

qreal VantoStyledButton::titleAdvance() const
{
    // A new title is noticed by comparing the text; a new font leaves the text alone, so
    // changeEvent() resets the width to -1.
    if (m_titleAdvance < 0 || m_measuredText != text()) {
        m_measuredText = text();
        const QString shown = title();
        m_titleAdvance = shown.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(shown);
    }
    return m_titleAdvance;
}

QSize VantoStyledButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QString shown = title();
    const QSizeF leading = leadingSize();
    qreal width = titleAdvance();
    // Spacing counts only between a symbol or spinner and a title: a title of 40, a symbol of 16,
    // spacing 6 and padding 14 make 40 + 22 + 28 = 90.
    if (!leading.isEmpty())
        width += leading.width() + (shown.isEmpty() ? 0 : m_metrics.iconSpacing);
    // Without a title the font's line height is left out, so a button with only a symbol is as
    // tall as the symbol plus padding.
    const qreal height = qMax(shown.isEmpty() && !leading.isEmpty() ? 0 : metrics.height(), leading.height());
    return QSize(qCeil(width + 2 * m_metrics.horizontalPadding), qCeil(height + 2 * m_metrics.verticalPadding));
}

QSize VantoStyledButton::minimumSizeHint() const
{
    // The title may be cut down to its ellipsis.
    const QSize ideal = sizeHint();
    const QFontMetricsF metrics(font());
    const qreal titleWidth = titleAdvance();
    const int ellipsis = title().isEmpty() ? 0 : qCeil(metrics.horizontalAdvance(QStringLiteral("…")));
    // Swaps the title's width for the ellipsis: an ideal width of 90 with a title of 40 and an
    // ellipsis of 10 gives 60.
    return QSize(qMax(0, ideal.width() - qCeil(titleWidth) + ellipsis), ideal.height());
}

VantoStyledButton::LabelGeometry VantoStyledButton::labelGeometry(const QRectF &bounds) const
{
    const QRectF inner = bounds.adjusted(m_metrics.horizontalPadding, m_metrics.verticalPadding,
                                         -m_metrics.horizontalPadding, -m_metrics.verticalPadding);
    const QString shown = title();
    const QSizeF leading = leadingSize();
    const qreal gap = !leading.isEmpty() && !shown.isEmpty() ? m_metrics.iconSpacing : 0;
    const qreal room = qMax<qreal>(0, inner.width() - leading.width() - gap);
    // Capped at the room left, so a cut title leaves nothing to share out and the group starts at
    // the inner left edge.
    const qreal titleWidth = qMin(titleAdvance(), room);
    // The label is centred as one group; in right-to-left the icon stands on the right.
    qreal x = inner.left() + (inner.width() - leading.width() - gap - titleWidth) / 2;
    LabelGeometry geometry;
    geometry.icon = QRectF(x, inner.center().y() - leading.height() / 2, leading.width(), leading.height());
    geometry.title = QRectF(x + leading.width() + gap, inner.top(), titleWidth, inner.height());
    if (layoutDirection() == Qt::RightToLeft) {
        // Reflects both rectangles about the middle of the inner area. With edges at 10 and 110,
        // an icon from 30 to 46 moves to 120 - 46 = 74.
        const qreal mirror = inner.left() + inner.right();
        geometry.icon.moveLeft(mirror - geometry.icon.right());
        geometry.title.moveLeft(mirror - geometry.title.right());
    }
    return geometry;
}

void VantoStyledButton::preparePainter(QPainter &) {}

void VantoStyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs before the disabled fade, which multiplies the opacity and so keeps one set by a
    // subclass.
    preparePainter(painter);
    // A button that cannot be pressed shows it, as the platform's buttons do.
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * 0.45);
    const QRectF bounds = rect();
    VantoRowBands::paint(painter, bounds, [&](QPainter &into) { paintBackground(into, bounds); });
    const LabelGeometry geometry = labelGeometry(bounds);
    // While busy, the spinner, a child widget, occupies the icon's rectangle.
    if (!m_busy && !m_symbol.isEmpty())
        VantoSymbolImage::paint(painter, m_symbol, geometry.icon, m_symbolColor.isValid() ? m_symbolColor : labelColor());
    if (!geometry.title.isEmpty()) {
        painter.setFont(font());
        painter.setPen(labelColor());
        if (wrapsIn(geometry.title.width())) {
            painter.drawText(geometry.title, Qt::AlignCenter | Qt::TextWordWrap, vantoShownIn(layoutDirection(), title()));
        } else {
            // Whole when it fits: eliding measures the title again.
            const QString shown = titleAdvance() <= geometry.title.width() + 0.5
                                      ? title()
                                      : QFontMetricsF(font()).elidedText(title(), Qt::ElideRight, geometry.title.width() + 0.5);
            painter.drawText(geometry.title, Qt::AlignCenter | Qt::TextSingleLine, vantoShownIn(layoutDirection(), shown));
        }
    }
    if (VantoFocusMark::isShown(this))
        VantoFocusMark::paint(painter, bounds, m_metrics.cornerRadius);
}

// The setters and changeEvent() also call this with null, so neither this body nor an override may
// count on an event.
void VantoStyledButton::resizeEvent(QResizeEvent *)
{
    updateCutTitleToolTip();
    if (m_spinner)
        m_spinner->setGeometry(labelGeometry(rect()).icon.toAlignedRect());
}

bool VantoStyledButton::hitButton(const QPoint &pos) const
{
    // A position names a whole pixel, so its centre is tested. Clicks in the corners outside the
    // rounded shape miss.
    return VantoGlassShape::path(rect(), m_metrics.cornerRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void VantoStyledButton::changeEvent(QEvent *event)
{
    // Must come before resizeEvent() below, which measures the title again to decide on the
    // tooltip.
    if (event->type() == QEvent::FontChange)
        m_titleAdvance = -1;
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        resizeEvent(nullptr);
    }

    QAbstractButton::changeEvent(event);
}
