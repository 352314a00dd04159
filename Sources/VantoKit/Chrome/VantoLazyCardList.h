#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

// A column of cards, one per row, for lists of any length inside a scroll area: a card is
// made only when its row comes within a screen of the view, and kept by its row's key, so a
// new order or a refreshed list moves the cards it has instead of making them again. Rows not
// made yet take the height of the last card made. The column itself is one widget as tall as
// all its rows; nothing stands in for a row that was never seen. In batches (setBatchSize)
// the cards are made in order instead: the first batch at once, the next when the view comes
// within a screen of the last card, and rows not made take no room, so rows of uneven height
// never make the scroll bar jump.
class VantoLazyCardList : public QWidget {
    Q_OBJECT
public:
    using CardMaker = std::function<QWidget *(qsizetype row)>;

    VantoLazyCardList(QScrollArea &scroll, int spacing, CardMaker makeCard, QWidget *parent = nullptr);

    // Makes the cards in order, `count` at a time (0: the rows in view, as they come).
    void setBatchSize(qsizetype count) { m_batchSize = count; }
    // The rows' keys in order. Cards of keys no longer listed go; the others keep their card. In
    // batches, as many rows as were made before stay made (at least one batch).
    void setKeys(const QList<QString> &keys);
    const QList<QString> &keys() const { return m_keys; }
    // The card of a row made so far, else nothing.
    QWidget *cardAt(qsizetype row) const { return row >= 0 && row < m_rowCards.size() ? m_rowCards.at(row) : nullptr; }
    // The cards made so far, in row order.
    QList<QWidget *> cards() const;
    // Makes the cards of the rows within a screen of the view and places every card made; a
    // card that changed its height moves the rows below it.
    void fillVisible();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int cardHeight(const QWidget *card) const;
    // Makes the card of a row (which has none) at that height in the column.
    QWidget *makeCard(qsizetype row, int y);
    // In batches: makes the cards of the rows up to `count`, in order.
    void makeRows(qsizetype count);
    // Places every made card at its row and returns the column's height.
    int placeCards();
    void setHeight(int height);

    QScrollArea &m_scroll;
    int m_spacing;
    CardMaker m_makeCard;
    QList<QString> m_keys;
    QHash<QString, QWidget *> m_cards;
    // Each row's card, or none, in the rows' order: placing and finding cards asks no hash,
    // which for tens of thousands of rows is most of a refresh.
    QList<QWidget *> m_rowCards;
    qsizetype m_batchSize = 0;
    // In batches: the rows from the first on that have their card.
    qsizetype m_made = 0;
    int m_estimatedHeight = 0;
    int m_height = 0;
};
