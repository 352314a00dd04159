#include "Parvel/Widgets/ElidedLabel.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// The text broken into lines no wider than `width`: after a space or a path's "/" where
// one is on the line, anywhere where none is (a long name of one word).
QStringList brokenLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (!vantoAssign(m_text, text))
        return;
    updateToolTip();
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateToolTip();
    update();
}

void ElidedLabel::updateToolTip()
{
    // A cut text shows whole on hovering; so does one that may be cut in its middle (a path).
    const bool cut = shownText() != QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    setToolTip(cut || m_elideMode == Qt::ElideMiddle ? m_text : QString());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::setMaximumLineCount(int lines)
{
    m_maximumLines = qMax(1, lines);
    // More lines than one: as tall as the text needs at the width given, up to the most.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    updateToolTip();
}

int ElidedLabel::linesFor(const QString &text, int width) const
{
    return int(brokenLines(text, font(), width).size());
}

QString ElidedLabel::shownText(int width) const
{
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (m_maximumLines == 1)
        return fontMetrics().elidedText(line, m_elideMode, width);
    if (linesFor(line, width) <= m_maximumLines)
        return line;
    // The most characters kept (start and end around "…", or the start) that still fit.
    const auto cut = [&](qsizetype kept) {
        if (m_elideMode == Qt::ElideMiddle)
            return line.left(kept - kept / 2) + QChar(0x2026) + line.right(kept / 2);
        return line.left(kept) + QChar(0x2026);
    };
    qsizetype low = 0, high = line.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (linesFor(cut(middle), width) <= m_maximumLines)
            low = middle;
        else
            high = middle - 1;
    }
    return cut(low);
}

QString ElidedLabel::shownText() const { return shownText(contentsRect().width()); }

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int lines = m_text.isEmpty() ? 1 : qMin(m_maximumLines, linesFor(shownText(inner), inner));
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    if (m_maximumLines == 1) {
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeading, shownText());
        return;
    }
    int y = area.top();
    for (const QString &line : brokenLines(shownText(), font(), area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), fontMetrics().lineSpacing()), Qt::AlignVCenter | Qt::AlignLeading, line);
        y += fontMetrics().lineSpacing();
    }
}
