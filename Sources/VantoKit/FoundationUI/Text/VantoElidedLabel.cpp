/*
 * Fits a text to the label's width, on one line or several, and paints the result. shownAt() is
 * the centre: tooltip, height and paint all take their text from it, and it keeps recent results
 * by width, calling fitted() for a new one. Those results also depend on text, font, elide mode
 * and line count, so a change to one of these must call forgetShown() before anything asks again.
 * One line may also shrink: scale() gives the factor, and shownText() then fits the text to the
 * correspondingly wider space.
 */
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <optional>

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
    // Each line needs its width before the next is created, because the width decides where the
    // next one starts. At least 1 px is given, even when the label has no room.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// Swaps one character for one, so the length stays the same.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A line holding a value set apart from a right-to-left sentence (U+2066…U+2068 to U+2069):
// the longest such value shortened with "…" at the end of its own text so that the line fits,
// the sentence's words kept whole. Nothing when there is no value or even one letter of it
// is too wide.
std::optional<QString> withShortenedValue(const QString &line, const QFontMetrics &metrics, int width)
{
    // Finds the longest value; of two equally long the first wins. A value without its closing
    // mark runs to the end of the line, and an empty one is never chosen.
    qsizetype open = -1, length = 0;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (line.at(at).unicode() < 0x2066 || line.at(at).unicode() > 0x2068)
            continue;
        const qsizetype close = line.indexOf(QChar(0x2069), at);
        const qsizetype inside = (close < 0 ? line.size() : close) - at - 1;
        if (inside > length) {
            open = at;
            length = inside;
        }
    }
    // Replaces only what lies between the marks, so the "…" stays inside the value's own
    // direction. A cut through a surrogate pair drops the half left over.
    const auto shortened = [&](qsizetype kept) {
        QString value = line.mid(open + 1, kept);
        if (!value.isEmpty() && value.back().isHighSurrogate())
            value.chop(1);
        return QString(line).replace(open + 1, length, value + QChar(0x2026));
    };
    if (open < 0 || metrics.horizontalAdvance(shortened(1)) > width)
        return std::nullopt;
    // Searches for the most characters that fit; `low` is known to fit. The middle rounds up, or
    // low 5 and high 6 would try 5 for ever. With 10 characters of which 6 fit, it tries 5, 7 and
    // 6.
    qsizetype low = 1, high = length - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(shortened(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return shortened(low);
}

} // namespace

VantoElidedLabel::VantoElidedLabel(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

VantoElidedLabel::VantoElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : VantoElidedLabel(parent)
{
    // The font comes before the text, so the first measurement is made in it.
    setFont(font);
    setColor(color);
    setText(text);
}

void VantoElidedLabel::setText(const QString &text)
{
    if (!vantoAssign(m_text, text))
        return;
    // Both caches are dropped before updateToolTip(), which would otherwise compare the new text
    // with the old cut.
    m_lineAdvance = -1;
    forgetShown();
    setAccessibleName(text);
    // Painted, not a QLabel: the kit's probe reads the text here.
    setProperty("vantoDisplayedTexts", QStringList{text});
    updateToolTip();
    updateGeometry();
    update();
}

void VantoElidedLabel::setColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void VantoElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    // The elide mode changes the cuts but not the full width, so m_lineAdvance stays valid.
    m_elideMode = mode;
    forgetShown();
    updateToolTip();
    update();
}

void VantoElidedLabel::setMinimumScale(qreal scale)
{
    // No cached result is dropped: the scale only changes which width shownText() asks for. The
    // lower bound keeps the divisions by scale() away from zero.
    m_minimumScale = qBound<qreal>(0.1, scale, 1);
    updateToolTip();
    update();
}

void VantoElidedLabel::updateToolTip()
{
    // A cut text shows whole on hovering; so does one that may be cut in its middle (a path).
    const bool cut = shownText() != oneLine(m_text);
    setToolTip(cut || m_elideMode == Qt::ElideMiddle ? m_text : QString());
}

void VantoElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides whether the text is cut, so the tooltip may have to come or go.
    updateToolTip();
}

void VantoElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_lineAdvance = -1;
        forgetShown();
    }
    QWidget::changeEvent(event);
}

int VantoElidedLabel::lineAdvance() const
{
    if (m_lineAdvance < 0)
        m_lineAdvance = fontMetrics().horizontalAdvance(oneLine(m_text));
    return m_lineAdvance;
}

void VantoElidedLabel::setMaximumLineCount(int lines)
{
    m_maximumLines = qMax(1, lines);
    forgetShown();
    // More lines than one: as tall as the text needs at the width given, up to the most.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth().
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    updateToolTip();
}

int VantoElidedLabel::linesFor(const QString &text, int width) const
{
    return int(brokenLines(text, font(), width).size());
}

qreal VantoElidedLabel::scale() const
{
    if (m_maximumLines > 1 || m_minimumScale >= 1)
        return 1;
    // A text 200 wide in 160 needs 0.8. With a minimum of 0.9 it stops there, and shownText() cuts
    // it to fit 160 / 0.9, about 178.
    const qreal full = QFontMetricsF(font()).horizontalAdvance(oneLine(m_text));
    const qreal width = contentsRect().width();
    return full > width && full > 0 ? qMax(m_minimumScale, width / full) : 1;
}

void VantoElidedLabel::forgetShown()
{
    for (Shown &shown : m_shown)
        shown.width = -1;
}

// The reference points into the cache, and a later call with another width may overwrite it.
const VantoElidedLabel::Shown &VantoElidedLabel::shownAt(int width) const
{
    for (const Shown &shown : m_shown)
        if (shown.width == width)
            return shown;
    // The slots are refilled in turn, so a fifth width replaces the one stored first.
    Shown &shown = m_shown[m_nextShown];
    m_nextShown = (m_nextShown + 1) % m_shown.size();
    shown = fitted(width);
    return shown;
}

VantoElidedLabel::Shown VantoElidedLabel::fitted(int width) const
{
    const QString line = oneLine(m_text);
    if (m_maximumLines == 1) {
        if (lineAdvance() <= width)
            return {width, line, {line}};
        // Shortening a set-apart value comes first, since it keeps the sentence around it whole;
        // the plain cut in the elide mode is the fallback.
        const QString cut = withShortenedValue(line, fontMetrics(), width)
                                .value_or(vantoEllipsisOutsideIsolates(fontMetrics().elidedText(line, m_elideMode, width)));
        return {width, cut, {cut}};
    }
    if (QStringList lines = brokenLines(line, font(), width); lines.size() <= m_maximumLines)
        return {width, line, std::move(lines)};
    // The most characters kept (start and end around "…", or the start) that still fit.
    const auto cut = [&](qsizetype kept) {
        // An odd character goes to the start: 5 kept means 3 before the "…" and 2 after. Modes
        // other than the middle one all keep the start here.
        if (m_elideMode == Qt::ElideMiddle)
            return line.left(kept - kept / 2) + QChar(0x2026) + line.right(kept / 2);
        return vantoEllipsisOutsideIsolates(line.left(kept) + QChar(0x2026));
    };
    // Starts from 0, which is accepted untested, so at the narrowest widths the "…" alone is left.
    qsizetype low = 0, high = line.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (linesFor(cut(middle), width) <= m_maximumLines)
            low = middle;
        else
            high = middle - 1;
    }
    const QString shown = cut(low);
    return {width, shown, brokenLines(shown, font(), width)};
}

QString VantoElidedLabel::shownText() const
{
    // Rounded, not truncated: a quotient a hair under 200 must still count as 200, or a text
    // shrunk to fit exactly would be cut.
    return shownAt(qRound(contentsRect().width() / scale())).text;
}

QSize VantoElidedLabel::sizeHint() const
{
    // One pixel to spare beyond the rounded text width.
    return {lineAdvance() + 1, fontMetrics().height()};
}

QSize VantoElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

int VantoElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // An empty text still takes the height of one line. Two lines of 16 with margins of 4 above
    // and below make 40.
    const int lines = m_text.isEmpty() ? 1 : qMin(m_maximumLines, int(shownAt(inner).lines.size()));
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void VantoElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A painter starts in the application's direction, not the widget's: "leading" is the widget's.
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    if (m_maximumLines == 1) {
        const qreal shrunk = scale();
        if (shrunk < 1) {
            // Centres the shrunken line: at 0.8 in a height of 20 it moves down 2 and takes up 16.
            painter.translate(area.left(), area.top() + area.height() * (1 - shrunk) / 2);
            painter.scale(shrunk, shrunk);
            // The box is enlarged by the same factor, so once scaled it covers the area's width
            // again: 160 / 0.8 = 200.
            painter.drawText(QRectF(0, 0, area.width() / shrunk, area.height() / shrunk),
                             Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                             vantoShownIn(layoutDirection(), shownText()));
            return;
        }
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeading, vantoShownIn(layoutDirection(), shownText()));
        return;
    }
    int y = area.top();
    // The lines belong to the cache, so the loop must not ask shownAt() for another width. The
    // step is the same lineSpacing() that heightForWidth() counts with.
    for (const QString &line : shownAt(area.width()).lines) {
        painter.drawText(QRect(area.left(), y, area.width(), fontMetrics().lineSpacing()), Qt::AlignVCenter | Qt::AlignLeading,
                         vantoShownIn(layoutDirection(), line));
        y += fontMetrics().lineSpacing();
    }
}
