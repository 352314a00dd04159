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
// all its rows; nothing stands in for a row that was never seen.
class VantoLazyCardList : public QWidget {
    Q_OBJECT
public:
    using CardMaker = std::function<QWidget *(qsizetype row)>;

    VantoLazyCardList(QScrollArea &scroll, int spacing, CardMaker makeCard, QWidget *parent = nullptr);

    // The rows' keys in order. Cards of keys no longer listed go; the others keep their card.
    void setKeys(const QList<QString> &keys);
    const QList<QString> &keys() const { return m_keys; }
    // The card of a row made so far, else nothing.
    QWidget *cardAt(qsizetype row) const { return m_cards.value(m_keys.value(row)); }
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
    // Places every made card at its row and returns the column's height.
    int placeCards();

    QScrollArea &m_scroll;
    int m_spacing;
    CardMaker m_makeCard;
    QList<QString> m_keys;
    QHash<QString, QWidget *> m_cards;
    int m_estimatedHeight = 0;
    int m_height = 0;
    bool m_placing = false;
};
