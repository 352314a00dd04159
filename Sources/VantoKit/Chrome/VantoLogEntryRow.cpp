/*
 * Shows one log entry as four labels over a painted background, placed by the row itself without a
 * layout object. The constructor sets the labels' texts; after that a parent layout asks
 * heightForWidth(), and resizeEvent() puts the columns at fixed offsets and gives the message the
 * width that is left. Both take the message's height from messageHeight(), so the height asked for
 * and the height placed agree. The one-line measurement behind it is taken once, as the message's
 * text is set only in the constructor.
 */
#include "VantoKit/Chrome/VantoLogEntryRow.h"

#include "VantoKit/Chrome/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoVersionLogsViewState.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QtMath>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr QMargins kPadding{6, 3, 6, 3};
constexpr int kSpacing = 8;
constexpr int kColumnWidths[3] = {66, 42, 82};
// The message's left edge, 220: the left padding, then each column with the spacing after it. It
// repeats the numbers of kPadding, kSpacing and kColumnWidths, so a change to any of them must be
// made here too, or the message no longer starts where the columns end.
constexpr int kMessageLeft = 6 + 66 + 8 + 42 + 8 + 82 + 8;
constexpr int kManyLines = std::numeric_limits<int>::max();

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: 0.5 at an opacity of 0.9 becomes 0.45, not 0.9.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName,
                  QWidget *parent)
{
    QLabel *label = vantoPlainLabel(new QLabel(parent), text, font, color);
    label->setObjectName(objectName);
    return label;
}

} // namespace

VantoLogEntryRow::VantoLogEntryRow(const VantoLogEntry &entry, const QColor &accentColor, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"logRow"_s);
    const QFont mono = vantoMonospaced(vantoSystemFont(10));
    // In the order of kColumnWidths: resizeEvent() pairs label and width by index.
    m_columns = {
        makeLabel(VantoVersionLogsViewState::timeOfDay(entry.timestamp), mono, VantoGlassTokens::textMuted(),
                  u"logTime"_s, this),
        makeLabel(vantoLogLevelLabel(entry.level), vantoMonospaced(vantoSystemFont(9.5, QFont::Bold)),
                  levelColor(entry.level), u"logLevel"_s, this),
        makeLabel(u'[' + entry.category + u']', mono, withOpacity(accentColor, 0.9), u"logCategory"_s, this),
    };
    QString message = entry.message;
    if (message.size() > shownMessageLength)
        message = message.left(shownMessageLength) + u'…';
    m_message = makeLabel(message, vantoSystemFont(11), VantoGlassTokens::textPrimary(), u"logMessage"_s, this);
    m_message->setWordWrap(true);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor VantoLogEntryRow::levelColor(VantoLogLevel level)
{
    switch (level) {
    case VantoLogLevel::debug: return VantoGlassTokens::textMuted();
    case VantoLogLevel::info: return VantoGlassTokens::success();
    case VantoLogLevel::warn: return VantoGlassTokens::warning();
    case VantoLogLevel::error: return VantoGlassTokens::danger();
    }
    // Reached only by a value outside the four levels.
    return VantoGlassTokens::textMuted();
}

int VantoLogEntryRow::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        // At a width of 400 the message gets 400 - 220 - 6 = 174. An empty or short message still
        // leaves the row as high as its tallest label needs.
        m_measuredHeight = qMax(lineHeight(), messageHeight(width - kMessageLeft - kPadding.right()) +
                                                  kPadding.top() + kPadding.bottom());
    }
    return m_measuredHeight;
}

QSize VantoLogEntryRow::sizeHint() const
{
    measureOneLine();
    // kManyLines only marks a text with line breaks; adding it to the margins would overflow the
    // int, so the label's own hint is used instead.
    const int message = m_oneLineWidth == kManyLines ? m_message->sizeHint().width() : m_oneLineWidth;
    return QSize(kMessageLeft + message + kPadding.right(), lineHeight());
}

QSize VantoLogEntryRow::minimumSizeHint() const
{
    return QSize(kMessageLeft + kPadding.right(), lineHeight());
}

void VantoLogEntryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoGlassShape::paint(painter, rect(), 6, withOpacity(VantoGlassTokens::surface1(), 0.65));
}

void VantoLogEntryRow::enterEvent(QEnterEvent *)
{
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void VantoLogEntryRow::resizeEvent(QResizeEvent *)
{
    const int top = kPadding.top();
    int left = kPadding.left();
    for (int index = 0; index < 3; ++index) {
        place(m_columns[index], QRect(left, top, kColumnWidths[index], m_columns[index]->sizeHint().height()));
        left += kColumnWidths[index] + kSpacing;
    }
    // A row of 226 or less has no room for the message, which then still gets a width of 1.
    const int messageWidth = qMax(1, width() - kMessageLeft - kPadding.right());
    place(m_message, QRect(kMessageLeft, top, messageWidth, messageHeight(messageWidth)));
}

// Leading columns stand on the right in right-to-left.
void VantoLogEntryRow::place(QWidget *child, const QRect &rect)
{
    child->setGeometry(QStyle::visualRect(layoutDirection(), this->rect(), rect));
}

// Most messages fit on one line: their height is known without laying the text out again.
int VantoLogEntryRow::messageHeight(int width) const
{
    width = qMax(1, width);
    measureOneLine();
    // A text with line breaks has kManyLines as its width, so it fails this test and the label
    // lays it out.
    return m_oneLineWidth <= width ? m_oneLineHeight : m_message->heightForWidth(width);
}

void VantoLogEntryRow::measureOneLine() const
{
    if (m_oneLineWidth >= 0)
        return;
    const QString text = m_message->text();
    // Rounded up, so that a text 100.2 wide is not taken to fit in 100.
    m_oneLineWidth = text.contains(u'\n') ? kManyLines : qCeil(m_message->fontMetrics().horizontalAdvance(text));
    m_oneLineHeight = m_message->fontMetrics().height();
}

int VantoLogEntryRow::lineHeight() const
{
    int height = m_message->fontMetrics().height();
    for (const QLabel *column : m_columns)
        height = qMax(height, column->sizeHint().height());
    return height + kPadding.top() + kPadding.bottom();
}
