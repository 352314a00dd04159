#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Lays its items out left to right at their size hints, starting a new line when the next one
// does not fit, like words in a paragraph. Lines start at the leading edge; items are
// top-aligned in their line; nothing is stretched, shrunk, centred or reordered. Hidden widgets
// take no place.
class VantoFlowLayout : public QLayout {
    Q_OBJECT
public:
    VantoFlowLayout(qreal spacing, qreal lineSpacing, QWidget *parent = nullptr);
    ~VantoFlowLayout() override;

    // The size wanted for `sizes` at an available width, or for an open width (one line).
    // With a finite width the result is that width.
    static QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing, qreal lineSpacing);
    // The top-left corner of each item placed in `bounds`. An item overflowing the right edge by
    // up to 0.5 stays on its line, though sizing would have wrapped it.
    static QList<QPointF> placements(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal lineSpacing);

    // The horizontal gap between neighbours on a line; QLayout's spacing() rounds it.
    qreal itemSpacing() const { return m_spacing; }
    void setItemSpacing(qreal spacing);
    // The vertical gap between lines.
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);

    int spacing() const override { return qRound(m_spacing); }
    void setSpacing(int spacing) override { setItemSpacing(spacing); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    static QList<QSizeF> sizesOf(const QList<QLayoutItem *> &items);
    static QList<QSizeF> sizesWithin(const QList<QLayoutItem *> &items, qreal width);

    QList<QLayoutItem *> m_items;
    qreal m_spacing;
    qreal m_lineSpacing;
};
