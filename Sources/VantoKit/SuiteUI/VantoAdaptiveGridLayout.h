#pragma once

#include <QLayout>
#include <QList>

// Items in rows of equal columns: as many columns as fit at `minimumColumnWidth` with
// `columnSpacing` between them (at least one), each item filling its cell's width, each row as
// high as its tallest item, `rowSpacing` between rows. Hidden widgets take no cell.
class VantoAdaptiveGridLayout : public QLayout {
    Q_OBJECT
public:
    VantoAdaptiveGridLayout(qreal minimumColumnWidth, qreal columnSpacing, qreal rowSpacing, QWidget *parent = nullptr);
    ~VantoAdaptiveGridLayout() override;

    // How many columns fit in `width`.
    int columnsFor(qreal width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    // Lays the items out in `rect` (or only measures, when `apply` is false); returns the height.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    qreal m_minimumColumnWidth;
    qreal m_columnSpacing;
    qreal m_rowSpacing;
};
