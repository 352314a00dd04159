#include "VantoKit/Chrome/VantoLazyCardList.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

VantoLazyCardList::VantoLazyCardList(QScrollArea &scroll, int spacing, CardMaker makeCard, QWidget *parent)
    : QWidget(parent)
    , m_scroll(scroll)
    , m_spacing(spacing)
    , m_makeCard(std::move(makeCard))
{
    setObjectName(QStringLiteral("lazyCardList"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_scroll.viewport()->installEventFilter(this);
    connect(m_scroll.verticalScrollBar(), &QScrollBar::valueChanged, this, &VantoLazyCardList::fillVisible);
}

void VantoLazyCardList::setCardReuse(CardReuser reuse, qsizetype count)
{
    m_reuse = std::move(reuse);
    m_spareLimit = m_reuse ? count : 0;
}

void VantoLazyCardList::setKeys(const QList<QString> &keys, Handover handover)
{
    QList<Key> made;
    made.reserve(keys.size());
    for (const QString &key : keys)
        made.append({QUuid(), key});
    showKeys(std::move(made), handover);
}

void VantoLazyCardList::setKeys(const QList<QUuid> &keys, Handover handover)
{
    QList<Key> made;
    made.reserve(keys.size());
    for (const QUuid &key : keys)
        made.append({key, QString()});
    showKeys(std::move(made), handover);
}

void VantoLazyCardList::showKeys(QList<Key> keys, Handover handover)
{
    if (keys == m_keys)
        return;
    // In batches the made rows stay a run from the first: a card kept past it would stand
    // where the rows before it are missing.
    const qsizetype keep = m_batchSize > 0 ? qMin(keys.size(), qMax(m_batchSize, m_made)) : keys.size();
    QHash<Key, QWidget *> kept;
    kept.reserve(qMin(keep, m_cards.size()));
    QList<QWidget *> rowCards(keys.size(), nullptr);
    for (qsizetype row = 0; row < keep && !m_cards.isEmpty(); ++row) {
        if (QWidget *card = m_cards.take(keys.at(row))) {
            kept.insert(keys.at(row), card);
            rowCards[row] = card;
        }
    }
    // A card leaving with the focus hands it to the card taking its row; passed along the
    // window's chain instead, it would make the scroll area jump to another card.
    QWidget *focus = QApplication::focusWidget();
    qsizetype focusRow = -1;
    for (auto card = m_cards.cbegin(); card != m_cards.cend(); ++card) {
        if (focus && card.value()->isAncestorOf(focus)) {
            focusRow = m_keys.indexOf(card.key());
            focus->clearFocus();
            retire(card.value());
        } else if (handover == Handover::atOnce && m_reuse && m_batchSize == 0) {
            m_handedOver.append(card.value());
        } else {
            retire(card.value());
        }
    }
    m_cards = std::move(kept);
    m_rowCards = std::move(rowCards);
    m_keys = std::move(keys);
    m_made = 0;
    if (m_batchSize > 0)
        makeRows(keep);
    setHeight(placeCards());
    fill(handover);
    for (QWidget *card : std::exchange(m_handedOver, {}))
        retire(card);
    if (QWidget *card = cardAt(focusRow); card && card->focusPolicy() != Qt::NoFocus)
        card->setFocus();
}

void VantoLazyCardList::retire(QWidget *card)
{
    card->hide();
    if (m_spare.size() + m_retired.size() < m_spareLimit) {
        if (m_retired.isEmpty())
            QMetaObject::invokeMethod(this, [this] { m_spare += std::exchange(m_retired, {}); }, Qt::QueuedConnection);
        m_retired.append(card);
        return;
    }
    // Out of the column at once, deleted later: the card may be the one whose click led here.
    card->setParent(nullptr);
    card->deleteLater();
}

QList<QWidget *> VantoLazyCardList::takeFrom(qsizetype firstRow)
{
    const QWidget *focus = QApplication::focusWidget();
    QList<QWidget *> taken;
    for (qsizetype row = firstRow; row < m_rowCards.size(); ++row) {
        QWidget *card = m_rowCards.at(row);
        if (!card || (focus && card->isAncestorOf(focus)))
            continue;
        m_rowCards[row] = nullptr;
        m_cards.remove(m_keys.at(row));
        taken.append(card);
    }
    return taken;
}

QList<QWidget *> VantoLazyCardList::cards() const
{
    QList<QWidget *> made;
    for (QWidget *card : m_rowCards)
        if (card)
            made.append(card);
    return made;
}

QList<std::pair<qsizetype, QWidget *>> VantoLazyCardList::madeCards() const
{
    QList<std::pair<qsizetype, QWidget *>> made;
    for (qsizetype row = 0; row < m_rowCards.size(); ++row)
        if (QWidget *card = m_rowCards.at(row))
            made.append({row, card});
    return made;
}

int VantoLazyCardList::cardHeight(const QWidget *card) const
{
    return card->hasHeightForWidth() && width() > 0 ? card->heightForWidth(width()) : card->sizeHint().height();
}

qsizetype VantoLazyCardList::firstRowBelow(int bottom) const
{
    int y = 0;
    qsizetype row = 0;
    for (; row < m_keys.size() && y < bottom; ++row) {
        if (row > 0)
            y += m_spacing;
        const QWidget *card = m_rowCards.at(row);
        y += card ? cardHeight(card) : m_estimatedHeight;
    }
    return row;
}

QWidget *VantoLazyCardList::makeCard(qsizetype row, int y)
{
    QWidget *card = nullptr;
    if (!m_handedOver.isEmpty()) {
        card = m_handedOver.takeLast();
        m_reuse(card, row);
    } else if (!m_spare.isEmpty()) {
        card = m_spare.takeLast();
        m_reuse(card, row);
    } else {
        card = m_makeCard(row);
        card->setParent(this);
    }
    m_cards.insert(m_keys.at(row), card);
    m_rowCards[row] = card;
    m_estimatedHeight = cardHeight(card);
    card->setGeometry(0, y, width(), m_estimatedHeight);
    card->show();
    return card;
}

void VantoLazyCardList::makeRows(qsizetype count)
{
    for (; m_made < qMin(count, m_keys.size()); ++m_made)
        if (!m_rowCards.at(m_made))
            makeCard(m_made, 0);
}

int VantoLazyCardList::placeCards()
{
    int y = 0;
    const qsizetype rows = m_batchSize > 0 ? m_made : m_keys.size();
    for (qsizetype row = 0; row < rows; ++row) {
        if (row > 0)
            y += m_spacing;
        if (QWidget *card = m_rowCards.at(row)) {
            const int height = cardHeight(card);
            card->setGeometry(0, y, width(), height);
            y += height;
        } else {
            y += m_estimatedHeight;
        }
    }
    return y;
}

void VantoLazyCardList::fill(Handover handover)
{
    const QWidget *viewport = m_scroll.viewport();
    if (m_keys.isEmpty() || !isVisible() || !viewport->isAncestorOf(this))
        return;
    // The part of the column in view, and one screen more below it.
    const int top = mapFrom(viewport, QPoint(0, 0)).y();
    const int bottom = top + viewport->height() * 2;
    if (m_batchSize > 0) {
        while (m_made < m_keys.size() && placeCards() < bottom)
            makeRows(m_made + m_batchSize);
    } else {
        // Handed over at once, the cards that a new order or a search put more than a screen
        // below the view serve the rows in view before any spare.
        if (handover == Handover::atOnce && m_reuse)
            m_handedOver += takeFrom(firstRowBelow(bottom));
        int y = 0;
        qsizetype row = 0;
        for (; row < m_keys.size() && y < bottom; ++row) {
            if (row > 0)
                y += m_spacing;
            QWidget *card = m_rowCards.at(row);
            if (!card && y + m_estimatedHeight >= top)
                card = makeCard(row, y);
            y += card ? cardHeight(card) : m_estimatedHeight;
        }
        // With reuse, cards more than a screen below the view (a new order or a search put them
        // there) serve the rows that come into view next. Those above stay: their heights
        // hold the rows in view where they are.
        if (m_reuse)
            for (QWidget *card : takeFrom(row))
                retire(card);
    }
    // Cards made here, or refreshed since, may have another height than their row had.
    setHeight(placeCards());
}

void VantoLazyCardList::setHeight(int height)
{
    if (!vantoAssign(m_height, height))
        return;
    updateGeometry();
    // The scroll area sizes its content again only when asked: a column grown shorter would
    // leave room to scroll past its end.
    QCoreApplication::postEvent(&m_scroll, new QEvent(QEvent::LayoutRequest));
}

QSize VantoLazyCardList::sizeHint() const { return {0, m_height}; }

void VantoLazyCardList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setHeight(placeCards());
    fillVisible();
}

bool VantoLazyCardList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll.viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillVisible();
    return QWidget::eventFilter(watched, event);
}
