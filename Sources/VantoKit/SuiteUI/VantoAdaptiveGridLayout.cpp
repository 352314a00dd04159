/*
 * Arranges the layout's items row by row in columns of equal width, with the column count
 * following from the available width. One routine, arrange, serves both measuring and placing, so
 * the height reported for a width matches what setGeometry later lays out. The layout owns its
 * items until they are taken out.
 */
#include "VantoKit/SuiteUI/VantoAdaptiveGridLayout.h"

#include <QWidget>
#include <QtMath>

#include <cmath>

VantoAdaptiveGridLayout::VantoAdaptiveGridLayout(qreal minimumColumnWidth, qreal columnSpacing, qreal rowSpacing,
                                                 QWidget *parent)
    : QLayout(parent)
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_columnSpacing(columnSpacing)
    , m_rowSpacing(rowSpacing)
{
    // arrange uses the full rectangle it is given and subtracts no margins, so the style's default
    // margins must not apply.
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items only; the widgets they wrap belong to their parent widget.
VantoAdaptiveGridLayout::~VantoAdaptiveGridLayout()
{
    qDeleteAll(m_items);
}

// Adding one spacing to the width pays for the gap the last column lacks. With a minimum of 135
// and spacing 6, a width of 276 gives 282 / 141 = 2 columns, while 275 gives 1.
int VantoAdaptiveGridLayout::columnsFor(qreal width) const
{
    return qMax(1, int(std::floor((width + m_columnSpacing) / (m_minimumColumnWidth + m_columnSpacing))));
}

void VantoAdaptiveGridLayout::addItem(QLayoutItem *item) { m_items.append(item); }

// Ownership passes to the caller. An index out of range must give null, as loops that empty a
// layout stop there.
QLayoutItem *VantoAdaptiveGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem *> VantoAdaptiveGridLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    return shown;
}

int VantoAdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> items = shownItems();
    const int columns = columnsFor(rect.width());
    const qreal cellWidth = qMax<qreal>(0, (rect.width() - (columns - 1) * m_columnSpacing) / columns);
    qreal y = rect.top();
    for (qsizetype first = 0; first < items.size(); first += columns) {
        int rowHeight = 0;
        const qsizetype last = qMin(items.size(), first + columns);
        for (qsizetype index = first; index < last; ++index) {
            QLayoutItem *item = items.at(index);
            // Measures at the same floored width the cell gets below, so wrapped content fits its
            // row.
            rowHeight = qMax(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(qFloor(cellWidth))
                                                                  : item->sizeHint().height());
        }
        if (apply) {
            for (qsizetype index = first; index < last; ++index) {
                const qreal x = rect.left() + (index - first) * (cellWidth + m_columnSpacing);
                QRect cell(qRound(x), qRound(y), qFloor(cellWidth), rowHeight);
                // Mirrors the cell within the rectangle: the first column lands at the right edge.
                if (parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft)
                    cell.moveRight(rect.right() - (cell.left() - rect.left()));
                items.at(index)->setGeometry(cell);
            }
        }
        // The row gap is added only while more rows follow, so the height has no trailing space.
        y += rowHeight + (last < items.size() ? m_rowSpacing : 0);
    }
    return qCeil(y - rect.top());
}

int VantoAdaptiveGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// At the minimum column width exactly one column fits, so the hinted height is that of all shown
// items stacked.
QSize VantoAdaptiveGridLayout::sizeHint() const
{
    const int width = qCeil(m_minimumColumnWidth);
    return QSize(width, heightForWidth(width));
}

QSize VantoAdaptiveGridLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : shownItems())
        width = qMax(width, item->minimumSize().width());
    return QSize(width, 0);
}

void VantoAdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}
