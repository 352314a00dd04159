#include "VantoKit/Chrome/VantoLazyCardList.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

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

void VantoLazyCardList::setKeys(const QList<QString> &keys)
{
    if (keys == m_keys)
        return;
    QHash<QString, QWidget *> kept;
    kept.reserve(qMin(keys.size(), m_cards.size()));
    for (const QString &key : keys)
        if (QWidget *card = m_cards.take(key))
            kept.insert(key, card);
    for (QWidget *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards = std::move(kept);
    m_keys = keys;
    m_height = placeCards();
    updateGeometry();
    fillVisible();
}

QList<QWidget *> VantoLazyCardList::cards() const
{
    QList<QWidget *> made;
    for (const QString &key : m_keys)
        if (QWidget *card = m_cards.value(key))
            made.append(card);
    return made;
}

int VantoLazyCardList::cardHeight(const QWidget *card) const
{
    return card->hasHeightForWidth() && width() > 0 ? card->heightForWidth(width()) : card->sizeHint().height();
}

int VantoLazyCardList::placeCards()
{
    m_placing = true;
    int y = 0;
    for (qsizetype row = 0; row < m_keys.size(); ++row) {
        if (row > 0)
            y += m_spacing;
        if (QWidget *card = m_cards.value(m_keys.at(row))) {
            const int height = cardHeight(card);
            card->setGeometry(0, y, width(), height);
            y += height;
        } else {
            y += m_estimatedHeight;
        }
    }
    m_placing = false;
    return y;
}

void VantoLazyCardList::fillVisible()
{
    const QWidget *viewport = m_scroll.viewport();
    if (m_keys.isEmpty() || !isVisible() || !viewport->isAncestorOf(this))
        return;
    // The part of the column in view, and one screen more below it.
    const int top = mapFrom(viewport, QPoint(0, 0)).y();
    const int bottom = top + viewport->height() * 2;
    int y = 0;
    for (qsizetype row = 0; row < m_keys.size() && y < bottom; ++row) {
        if (row > 0)
            y += m_spacing;
        QWidget *card = m_cards.value(m_keys.at(row));
        if (!card && y + m_estimatedHeight >= top) {
            card = m_makeCard(row);
            card->setParent(this);
            m_cards.insert(m_keys.at(row), card);
            m_estimatedHeight = cardHeight(card);
            card->setGeometry(0, y, width(), m_estimatedHeight);
            card->show();
        }
        y += card ? cardHeight(card) : m_estimatedHeight;
    }
    // Cards made here, or refreshed since, may have another height than their row had.
    const int height = placeCards();
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

QSize VantoLazyCardList::sizeHint() const { return {0, m_height}; }

void VantoLazyCardList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int height = placeCards();
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
    fillVisible();
}

bool VantoLazyCardList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll.viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillVisible();
    return QWidget::eventFilter(watched, event);
}
