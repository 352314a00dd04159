#include "VantoKit/Chrome/VantoFlowLayout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>
#include <QtMath>

#include <limits>

VantoFlowLayout::VantoFlowLayout(qreal spacing, qreal lineSpacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

VantoFlowLayout::~VantoFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QSizeF VantoFlowLayout::sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing,
                                     qreal lineSpacing)
{
    const qreal available = width.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal widest = 0;
    for (const QSizeF &size : sizes) {
        if (x > 0 && x + size.width() > available) {
            y += lineSpacing + lineHeight;
            lineHeight = 0;
            x = 0;
        }
        widest = qMax(widest, x + size.width());
        x += size.width() + spacing;
        lineHeight = qMax(lineHeight, size.height());
    }
    return QSizeF(width ? *width : widest, y + lineHeight);
}

QList<QPointF> VantoFlowLayout::placements(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing,
                                           qreal lineSpacing)
{
    QList<QPointF> points;
    points.reserve(sizes.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal lineHeight = 0;
    for (const QSizeF &size : sizes) {
        if (x > bounds.left() && x + size.width() > bounds.right() + 0.5) {
            y += lineSpacing + lineHeight;
            x = bounds.left();
            lineHeight = 0;
        }
        points.append(QPointF(x, y));
        lineHeight = qMax(lineHeight, size.height());
        x += size.width() + spacing;
    }
    return points;
}

void VantoFlowLayout::setItemSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    invalidate();
}

void VantoFlowLayout::setLineSpacing(qreal lineSpacing)
{
    if (qFuzzyCompare(m_lineSpacing, lineSpacing))
        return;
    m_lineSpacing = lineSpacing;
    invalidate();
}

void VantoFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *VantoFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> VantoFlowLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    return shown;
}

QList<QSizeF> VantoFlowLayout::sizesOf(const QList<QLayoutItem *> &items)
{
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem *item : items)
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

QList<QSizeF> VantoFlowLayout::sizesWithin(const QList<QLayoutItem *> &items, qreal width)
{
    // An item wider than a whole line (a long name) is narrowed to the line, down to its minimum.
    QList<QSizeF> sizes = sizesOf(items);
    for (qsizetype index = 0; index < sizes.size(); ++index)
        if (sizes[index].width() > width)
            sizes[index].setWidth(qMax<qreal>(width, items.at(index)->minimumSize().width()));
    return sizes;
}

int VantoFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal inner = qMax(0, width - margins.left() - margins.right());
    const QSizeF size = sizeThatFits(sizesWithin(shownItems(), inner), inner, m_spacing, m_lineSpacing);
    return qCeil(size.height()) + margins.top() + margins.bottom();
}

QSize VantoFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = sizeThatFits(sizesOf(shownItems()), std::nullopt, m_spacing, m_lineSpacing);
    return QSize(qCeil(size.width()), qCeil(size.height())).grownBy(margins);
}

QSize VantoFlowLayout::minimumSize() const
{
    // As narrow as the widest item can be, which then sits on a line of its own.
    QSize widest;
    for (const QLayoutItem *item : shownItems())
        widest = widest.expandedTo(QSize(item->minimumSize().width(), item->sizeHint().height()));
    return widest.grownBy(contentsMargins());
}

void VantoFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect bounds = contentsRect();
    const QList<QLayoutItem *> items = shownItems();
    const QList<QSizeF> sizes = sizesWithin(items, bounds.width());
    const QList<QPointF> points = placements(sizes, QRectF(bounds), m_spacing, m_lineSpacing);
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QRect placed(QPoint(qRound(points.at(index).x()), qRound(points.at(index).y())), sizes.at(index).toSize());
        items.at(index)->setGeometry(QStyle::visualRect(direction, bounds, placed));
    }
}
