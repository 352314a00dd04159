/*
 * Draws a string in one of two ways, chosen by the line limit. A single line is shrunk and then
 * elided in the painting itself; several lines are broken by one helper that both the height
 * calculation and the painting use, so the height asked for matches the lines drawn. The elide
 * mode and the minimum scale affect only the single line.
 */
#include "VantoKit/SuiteUI/VantoSuiteText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

using namespace Qt::StringLiterals;

VantoSuiteText::VantoSuiteText(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(font);
    setAccessibleName(text);
    setProperty("vantoDisplayedTexts", QStringList{text});
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VantoSuiteText::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

void VantoSuiteText::setMaximumLines(int lines)
{
    // A limit below 1 counts as 1. Above 1 the height depends on the width, so the policy must say
    // so and the layout must ask again.
    m_maximumLines = qMax(1, lines);
    QSizePolicy policy(QSizePolicy::Preferred, m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
    updateGeometry();
}

void VantoSuiteText::setMinimumScale(qreal scale)
{
    // The lower bound keeps the scale above zero, since the painting divides by it.
    m_minimumScale = qBound<qreal>(0.1, scale, 1);
    update();
}

QSize VantoSuiteText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(qCeil(metrics.horizontalAdvance(m_text)), qCeil(metrics.height()));
}

QSize VantoSuiteText::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal ellipsis = m_text.isEmpty() ? 0 : metrics.horizontalAdvance(u"…"_s);
    // A text narrower than the ellipsis itself needs only its own width.
    return QSize(qMin(sizeHint().width(), qCeil(ellipsis)), qCeil(metrics.height()));
}

int VantoSuiteText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    // Leading lies between lines, not after the last: three lines at a spacing of 16 with a
    // leading of 2 need 46.
    return qCeil(qMax<qsizetype>(1, linesAt(width).size()) * metrics.lineSpacing() - metrics.leading());
}

QStringList VantoSuiteText::linesAt(qreal width) const
{
    const QFontMetricsF metrics(font());
    if (m_maximumLines == 1 || metrics.horizontalAdvance(m_text) <= width)
        return {m_text};
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maximumLines) {
            // The last allowed line takes all the remaining text, not just its own share, so the
            // ellipsis appears only if something is really left over.
            lines << metrics.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space left at a wrap point.
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void VantoSuiteText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal width = this->width();
    if (m_maximumLines > 1) {
        qreal y = 0;
        for (const QString &line : linesAt(width)) {
            painter.drawText(QRectF(0, y, width, metrics.height()), Qt::AlignLeading | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
        return;
    }
    // Shrunk as far as allowed before anything is cut.
    const qreal full = metrics.horizontalAdvance(m_text);
    // A text of 200 in a width of 150 needs 0.75. With a minimum of 0.7 it shrinks to that and
    // fits whole; with 0.8 it stops there, has 150 / 0.8 = 187.5 in unscaled units, and is elided.
    const qreal scale = full > width && full > 0 ? qMax(m_minimumScale, width / full) : 1;
    const QRectF box(0, 0, width / scale, height() / scale);
    painter.translate(0, height() * (1 - scale) / 2);
    painter.scale(scale, scale);
    painter.drawText(box, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_text, m_elideMode, box.width() + 0.5));
}
