/*
 * Paints a list of log entries at its full height and keeps one real label, over the row last
 * entered by the pointer, so that its message can be selected. The view owns the measuring:
 * rowHeight() keeps each row's height for one width, and the delegate's size hints, its painting
 * and heightForWidth() all read it, so they agree on where rows lie. A model reset leads to
 * relayout(), which must drop those heights before it lays the rows out again. A new width clears
 * them by itself on the next rowHeight() call.
 */
#include "VantoKit/Chrome/VantoLogListView.h"

#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoLogEntryModel.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

constexpr QMargins kPadding{6, 3, 6, 3};
constexpr int kColumnSpacing = 8;
constexpr int kRowGap = 4;
constexpr int kColumnWidths[3] = {66, 42, 82};
constexpr int kColumnRoles[3] = {VantoLogEntryModel::TimeRole, VantoLogEntryModel::LevelRole,
                                 VantoLogEntryModel::CategoryRole};
// 0 stands for no colour role: the time column takes the muted text colour in paint().
constexpr int kColumnColorRoles[3] = {0, VantoLogEntryModel::LevelColorRole, VantoLogEntryModel::CategoryColorRole};
// 220, the left padding and each column with the spacing after it. The numbers are written out
// again here, so a change to the padding, spacing or widths above must be repeated.
constexpr int kMessageLeft = 6 + 66 + 8 + 42 + 8 + 82 + 8;
// As a wrapping label lays out its text: from the top, without centring.
constexpr int kMessageFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

struct RowFonts {
    QFont columns[3];
    QFont message;
    int lineHeight;
};

// Built at the first call and kept for the whole run, so measuring and painting use the same
// fonts. lineHeight is the tallest of the four fonts plus the padding above and below, the least
// height of a row.
const RowFonts &fonts()
{
    static const RowFonts made = [] {
        const QFont mono = vantoMonospaced(vantoSystemFont(10));
        RowFonts result{{mono, vantoMonospaced(vantoSystemFont(9.5, QFont::Bold)), mono}, vantoSystemFont(11), 0};
        result.lineHeight = QFontMetrics(result.message).height();
        for (const QFont &font : result.columns)
            result.lineHeight = qMax(result.lineHeight, QFontMetrics(font).height());
        result.lineHeight += kPadding.top() + kPadding.bottom();
        return result;
    }();
    return made;
}

int messageHeight(const QString &message, int width)
{
    const QFontMetrics metrics(fonts().message);
    // Most messages fit on one line: their height is known without laying the text out.
    if (!message.contains(u'\n') && qCeil(metrics.horizontalAdvance(message)) <= width)
        return metrics.height();
    // The width is at least 1 because a narrow view can leave zero or less for the message. The
    // flags are those paint() draws with, so the lines break at the same places.
    return metrics.boundingRect(0, 0, qMax(1, width), 2000, kMessageFlags, message).height();
}

// Leading columns stand on the right in right-to-left.
QRect placed(const QStyleOptionViewItem &option, const QRect &rowRect, const QRect &rect)
{
    return QStyle::visualRect(option.direction, rowRect, rect.translated(rowRect.topLeft()));
}

// Paints the rows and makes the selectable label. It takes heights and message places from the
// view instead of working them out, so the painted text and the label over it coincide.
class LogEntryDelegate : public QStyledItemDelegate {
public:
    explicit LogEntryDelegate(VantoLogListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = m_view->viewport()->width();
        // The gap belongs to the item above it, and the last row has none. Three rows of 20 give
        // 24 + 24 + 20 = 68, the same as heightForWidth() returns; if the two differed, the view
        // would be too tall or cut its last row.
        const bool last = index.row() == index.model()->rowCount() - 1;
        return QSize(width, m_view->rowHeight(index, width) + (last ? 0 : kRowGap));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // option.rect includes the gap under the row, so the background is drawn at the row's own
        // height.
        const QRect row(option.rect.topLeft(), QSize(option.rect.width(), m_view->rowHeight(index, option.rect.width())));
        VantoGlassShape::paint(*painter, row, 6, withOpacity(VantoGlassTokens::surface1(), 0.65));
        painter->save();
        int left = kPadding.left();
        for (int column = 0; column < 3; ++column) {
            const QColor color = kColumnColorRoles[column] ? index.data(kColumnColorRoles[column]).value<QColor>()
                                                           : VantoGlassTokens::textMuted();
            const QFontMetrics metrics(fonts().columns[column]);
            const QRect cell(left, kPadding.top(), kColumnWidths[column], metrics.height());
            drawText(painter, placed(option, row, cell), Qt::AlignLeft | Qt::AlignVCenter, fonts().columns[column],
                     color, index.data(kColumnRoles[column]).toString(), option.direction);
            left += kColumnWidths[column] + kColumnSpacing;
        }
        // The selectable label over the row under the pointer shows the message itself.
        if (!m_view->isPersistentEditorOpen(index))
            drawText(painter, m_view->messageRect(index, row), kMessageFlags, fonts().message,
                     VantoGlassTokens::textPrimary(), index.data().toString(), option.direction);
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The label takes its text here, once, and is read-only: that is why the two data methods
        // below have nothing to do.
        QLabel *label = vantoPlainLabel(new QLabel(parent), index.data().toString(), fonts().message,
                                        VantoGlassTokens::textPrimary());
        label->setObjectName(u"logMessage"_s);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    }

    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The rectangle may include the gap: messageRect() uses only its position and width and
        // takes the height from the message.
        editor->setGeometry(m_view->messageRect(index, option.rect));
    }

private:
    static void drawText(QPainter *painter, const QRect &rect, int flags, const QFont &font, const QColor &color,
                         const QString &text, Qt::LayoutDirection direction)
    {
        painter->setFont(font);
        painter->setPen(color);
        // visualAlignment() swaps left and right for right-to-left and lets the other bits
        // through, so word wrap survives the cast to an alignment.
        painter->drawText(rect, int(QStyle::visualAlignment(direction, Qt::Alignment(flags))), text);
    }

    VantoLogListView *m_view;
};

} // namespace

VantoLogListView::VantoLogListView(VantoLogEntryModel *model, QWidget *parent)
    : QListView(parent)
{
    setModel(model);
    // The view does not take ownership of a delegate; this one is deleted with the view because it
    // is its child.
    setItemDelegate(new LogEntryDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, `entered` would come only while a mouse button is held down, and no
    // message would become selectable on hovering.
    setMouseTracking(true);
    // Transparent: the card shows between and behind the rows.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(this, &QAbstractItemView::entered, this, &VantoLogListView::selectableUnderPointer);
    // Connected after setModel(), so the view's own reset, which removes open editors, runs before
    // relayout().
    connect(model, &QAbstractItemModel::modelReset, this, &VantoLogListView::relayout);
}

int VantoLogListView::rowHeight(const QModelIndex &index, int width) const
{
    // Layouts ask for every row's height several times at one width: each is measured once.
    if (width != m_measuredWidth || m_rowHeights.size() != model()->rowCount()) {
        m_measuredWidth = width;
        // -1 marks a row not measured yet. Going back to an earlier width measures again, as
        // heights are kept for one width only.
        m_rowHeights.fill(-1, model()->rowCount());
    }
    // A reference into the list, so the new height is stored for later calls. The index must be a
    // valid one of this model.
    int &height = m_rowHeights[index.row()];
    if (height < 0) {
        const int message = messageHeight(index.data().toString(), width - kMessageLeft - kPadding.right());
        height = qMax(fonts().lineHeight, message + kPadding.top() + kPadding.bottom());
    }
    return height;
}

QRect VantoLogListView::messageRect(const QModelIndex &index, const QRect &rowRect) const
{
    const int width = qMax(1, rowRect.width() - kMessageLeft - kPadding.right());
    const QRect rect(kMessageLeft, kPadding.top(), width, messageHeight(index.data().toString(), width));
    return QStyle::visualRect(layoutDirection(), rowRect, rect.translated(rowRect.topLeft()));
}

int VantoLogListView::heightForWidth(int width) const
{
    const int rows = model()->rowCount();
    // The test is for the empty list, where (0 - 1) * 4 would give a height of -4.
    int height = rows > 1 ? (rows - 1) * kRowGap : 0;
    for (int row = 0; row < rows; ++row)
        height += rowHeight(model()->index(row, 0), width);
    return height;
}

QSize VantoLogListView::sizeHint() const
{
    const int width = kMessageLeft + kPadding.right();
    // Before the view has a real width, the height is measured at 226 at least, where the message
    // has no room and wraps at its narrowest.
    return QSize(width, heightForWidth(qMax(width, viewport()->width())));
}

QSize VantoLogListView::minimumSizeHint() const { return QSize(kMessageLeft + kPadding.right(), 0); }

void VantoLogListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Rows wrap to the width: lay them out now, not after the list view's own delay.
    if (event->size().width() != event->oldSize().width())
        doItemsLayout();
}

// A selectable label keeps a whole text document: only the row under the pointer, where a
// selection starts, gets one.
void VantoLogListView::selectableUnderPointer(const QModelIndex &index)
{
    if (index == m_selectable)
        return;
    // The old label is closed while its index is still known, so one row at most has a label. When
    // the pointer leaves the list, the last row keeps it.
    if (m_selectable.isValid())
        closePersistentEditor(m_selectable);
    m_selectable = index;
    openPersistentEditor(index);
}

void VantoLogListView::relayout()
{
    m_selectable = QPersistentModelIndex();
    // A new list with as many rows as the old one would otherwise pass the test in rowHeight() and
    // keep the old heights.
    m_measuredWidth = -1;
    // Painted, not labels: the texts are published as every painted view of the kit does.
    QStringList shown;
    // Four texts for each entry, in row order: time, level, category, then the message as cut for
    // display.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        for (const int role : kColumnRoles)
            shown.append(index.data(role).toString());
        shown.append(index.data().toString());
    }
    setProperty("vantoDisplayedTexts", shown);
    doItemsLayout();
    // The total height may have changed, so the layout around the view must ask for it again.
    updateGeometry();
}
