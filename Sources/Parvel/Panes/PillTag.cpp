/*
 * Paints a short text on a capsule in a faint shade of the text's colour, and asks layouts for
 * exactly the size that text and padding need.
 */
#include "Parvel/Panes/PillTag.h"

#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassShape.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 2.5;

} // namespace

PillTag::PillTag(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setObjectName(u"pillTag"_s);
    setFont(StudioWidgets::font(10, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillTag::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The width depends on the text, so layouts must ask for sizeHint() again; update() alone
    // would draw the new text in the old width.
    updateGeometry();
    update();
}

QSize PillTag::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // toSize() rounds to the nearest pixel: a width of 54.4 becomes 54, and the added pixel makes
    // it 55, enough for the text.
    return QSizeF(metrics.horizontalAdvance(m_text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding)
        .toSize()
        .grownBy({0, 0, 1, 0});
}

void PillTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.16f);
    VantoGlassShape::paint(painter, rect(), VantoGlassShape::capsule, fill);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
