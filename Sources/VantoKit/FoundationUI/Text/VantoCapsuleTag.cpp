#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"

#include "VantoKit/Chrome/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"

#include <QPainter>

namespace {

bool whole(qreal value)
{
    return value == qreal(qRound(value));
}

} // namespace

VantoCapsuleTag::VantoCapsuleTag(const QString &text, const QColor &color, const Style &style, QWidget *parent)
    : QLabel(parent)
    , m_color(color)
    , m_style(style)
{
    vantoPlainLabel(this, text, style.font, color);
    if (!centred())
        setContentsMargins(m_style.padding.toMargins());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VantoCapsuleTag::setColor(const QColor &color)
{
    if (!vantoAssign(m_color, color))
        return;
    vantoPlainLabel(this, text(), font(), color);
    update();
}

bool VantoCapsuleTag::centred() const
{
    const QMarginsF &padding = m_style.padding;
    return !whole(padding.left()) || !whole(padding.top()) || !whole(padding.right()) || !whole(padding.bottom());
}

QSize VantoCapsuleTag::sizeHint() const
{
    if (!centred())
        return QLabel::sizeHint();
    // A pixel to spare, so rounding never cuts the last letter.
    const QFontMetricsF metrics(font());
    const QMarginsF &padding = m_style.padding;
    return QSizeF(metrics.horizontalAdvance(text()) + padding.left() + padding.right(),
                  metrics.height() + padding.top() + padding.bottom())
        .toSize()
        .grownBy({0, 0, 1, 0});
}

void VantoCapsuleTag::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    VantoGlassShape::paint(painter, rect(), VantoGlassShape::capsule, withOpacity(m_color, m_style.fillOpacity),
                           m_style.borderOpacity > 0 ? withOpacity(m_color, m_style.borderOpacity) : QColor());
    if (centred()) {
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    painter.end();
    QLabel::paintEvent(event);
}
