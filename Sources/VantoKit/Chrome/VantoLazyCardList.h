#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <utility>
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
    // Shows another row's card on a card made before.
    using CardReuser = std::function<void(QWidget *card, qsizetype row)>;
    // When cards that leave their rows may serve other rows. A card's click handler may still
    // be running on it when its own click changed the rows: such a change hands cards over on
    // the next turn of the event loop. A change that comes from outside the cards (a search,
    // another order) hands them over at once, in place, without hiding and showing them.
    enum class Handover { nextTurn, atOnce };

    VantoLazyCardList(QScrollArea &scroll, int spacing, CardMaker makeCard, QWidget *parent = nullptr);

    // Makes the cards in order, `count` at a time (0: the rows in view, as they come).
    void setBatchSize(qsizetype count) { m_batchSize = count; }
    // Up to `count` cards that leave the rows (their key is no longer listed, or their row is
    // more than a screen below the view) are kept hidden and given to rows that come into view
    // later through `reuse`: filling a card in again costs a fraction of making one and of
    // taking one out of the column.
    void setCardReuse(CardReuser reuse, qsizetype count);
    // The rows' keys in order. Cards of keys no longer listed go; the others keep their card. In
    // batches, as many rows as were made before stay made (at least one batch). Ids are kept as
    // they are: tens of thousands of them made into texts at each change cost more than the rest.
    void setKeys(const QList<QString> &keys, Handover handover = Handover::nextTurn);
    void setKeys(const QList<QUuid> &keys, Handover handover = Handover::nextTurn);
    qsizetype rowCount() const { return m_keys.size(); }
    // The card of a row made so far, else nothing.
    QWidget *cardAt(qsizetype row) const { return row >= 0 && row < m_rowCards.size() ? m_rowCards.at(row) : nullptr; }
    // The cards made so far, in row order.
    QList<QWidget *> cards() const;
    // The same with their rows.
    QList<std::pair<qsizetype, QWidget *>> madeCards() const;
    // Makes the cards of the rows within a screen of the view and places every card made; a
    // card that changed its height moves the rows below it.
    void fillVisible() { fill(Handover::nextTurn); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A row's key: an id, or a text (a path, a name) with the null id.
    struct Key {
        QUuid id;
        QString text;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return key.text.isNull() ? qHash(key.id, seed) : qHash(key.text, seed);
        }
    };
    void showKeys(QList<Key> keys, Handover handover);
    void fill(Handover handover);
    int cardHeight(const QWidget *card) const;
    // The first row more than a screen below the view (`bottom`), as the rows stand.
    qsizetype firstRowBelow(int bottom) const;
    // Makes the card of a row (which has none) at that height in the column.
    QWidget *makeCard(qsizetype row, int y);
    // Takes a card out of the rows: kept for reuse or deleted.
    void retire(QWidget *card);
    // Takes the cards of the rows from this one on out of their rows (not one holding the focus).
    QList<QWidget *> takeFrom(qsizetype firstRow);
    // In batches: makes the cards of the rows up to `count`, in order.
    void makeRows(qsizetype count);
    // Places every made card at its row and returns the column's height.
    int placeCards();
    void setHeight(int height);

    QScrollArea &m_scroll;
    int m_spacing;
    CardMaker m_makeCard;
    CardReuser m_reuse;
    qsizetype m_spareLimit = 0;
    // Hidden cards ready for reuse, and those retired in this turn of the event loop (the card
    // whose click led to their retirement may still be running its handler).
    QList<QWidget *> m_spare;
    QList<QWidget *> m_retired;
    // Cards handed over at once, still shown, for the rows the current fill makes.
    QList<QWidget *> m_handedOver;
    QList<Key> m_keys;
    QHash<Key, QWidget *> m_cards;
    // Each row's card, or none, in the rows' order: placing and finding cards asks no hash,
    // which for tens of thousands of rows is most of a refresh.
    QList<QWidget *> m_rowCards;
    qsizetype m_batchSize = 0;
    // In batches: the rows from the first on that have their card.
    qsizetype m_made = 0;
    int m_estimatedHeight = 0;
    int m_height = 0;
};
