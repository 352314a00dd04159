#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneSortOrder.h"
#include "ParvelCore/Model/IsolationStrategy.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class CloneStudioViewModel;

// The clone list as the views show it: the model's clones of the selected section that match
// the search, in the chosen order, as positions in the model's list. Owns what that is made of
// and kept across changes: the whole list's order with the facts it was sorted by, the order
// left for another, each name's collation key and the text each clone is searched in. Reads
// the list, section, search, order, statuses and sizes through the model, which owns it,
// routes the views' calls here and tells it when what it reads changed.
class CloneListOrder {
public:
    explicit CloneListOrder(const CloneStudioViewModel &model)
        : m_model(model)
    {
    }

    // The selected section's clones that match the search text, in the chosen order. Kept until
    // the clones, the section, the search, the order or the figures it sorts by change.
    QList<CloneInstance> filteredClones();
    // The same as positions in the model's clones(): element k is where the k-th clone shown is.
    const QList<qsizetype> &filteredPositions();
    // The section or the search changed: the kept order is filtered again.
    void forgetFilter() { m_filteredPositions.reset(); }
    // The order or a fact it sorts by changed, or with `clonesChanged` the clones themselves:
    // the order is made again from what still holds, and the search texts of changed records.
    void forget(bool clonesChanged);
    // Lets go of the search texts while no search is shown, of the names' keys while the list
    // is not in name order and of the room the next order's facts are gathered in: made again
    // at their next use. Returns what it let go of, to be freed where the caller lets go of
    // it: tens of thousands of pieces freed on the studio's thread would hold up the window.
    std::shared_ptr<void> letGoOfLooksNotShown(bool searchShown, bool nameOrder);
    // How many times the whole list was sorted.
    quint64 ordersSorted() const { return m_ordersSorted; }
    // How many times the list of search texts was allocated and filled anew, rather than made
    // again in place for the records a change touched.
    quint64 searchTextListsMade() const { return m_searchTextListsMade; }
    // How many clones' search texts were made: a change makes those of the records it touched.
    quint64 searchTextsMade() const { return m_searchTextsMade; }

    // The search text: trimmed of white space and line breaks, lower-cased.
    static QString searchText(const QString &query);

    // What a clone's search text was made of (its texts, shared with the record's own) and the
    // text, kept in the clones' order: a change leaves the others' texts as they were.
    struct SearchText {
        QUuid id;
        QString name;
        QString sourceAppName;
        QString notes;
        std::optional<QString> webURL;
        QString badgeText;
        IsolationStrategy strategy = IsolationStrategy::autoDetect;
        QString text;
    };
    // The search texts of `clones`, in their order: made on a worker before a search, so that
    // the first keystroke over tens of thousands of clones filters at once.
    static QList<SearchText> searchTextsOf(const QList<CloneInstance> &clones);
    // Takes search texts made elsewhere, when they were made of the very list the model shows
    // and none are kept yet, not even those of the list before a change. Returns whether it
    // took them.
    bool adoptSearchTexts(QList<SearchText> &&texts, const QList<CloneInstance> &madeOf);
    bool hasSearchTexts() const { return m_searchTexts.has_value(); }

private:
    // The clones' positions in the chosen order, made again only when a clone's fact changed.
    QList<qsizetype> orderedPositions();
    // The kept collation key of a name, in the default locale.
    QCollatorSortKey nameKey(const QString &name);

    const CloneStudioViewModel &m_model;
    std::optional<QList<qsizetype>> m_filteredPositions;
    // Positions in the clones in the chosen order; kept until what it is made of changes.
    std::optional<QList<qsizetype>> m_sortedPositions;
    // What the last order was made of for each clone, in the clones' order: while each clone's
    // fact stays the same, so does the order (a change of notes or paths, a launch), and a
    // list of tens of thousands is not sorted again. The other list is where the next facts
    // are gathered: both keep their memory.
    std::optional<CloneSortOrder> m_orderMadeBy;
    QList<CloneOrderFact> m_orderFacts;
    QList<CloneOrderFact> m_nextOrderFacts;
    QList<qsizetype> m_lastOrder;
    // The order shown before another was picked, with what it was made of: picked again while
    // each clone's fact is the same (a step down the menu and back), it is not sorted again.
    struct KeptOrder {
        std::optional<CloneSortOrder> madeBy;
        QList<CloneOrderFact> facts;
        QList<qsizetype> order;
    };
    KeptOrder m_orderBefore;
    quint64 m_ordersSorted = 0;
    // The search texts kept, and those of the list before a change, made again in place.
    std::optional<QList<SearchText>> m_searchTexts;
    QList<SearchText> m_earlierSearchTexts;
    quint64 m_searchTextListsMade = 0;
    quint64 m_searchTextsMade = 0;
    // Each name's collation key, kept across changes: making the keys of a long list costs
    // more than sorting it.
    QHash<QString, QCollatorSortKey> m_nameKeys;
    std::optional<QCollator> m_nameCollator;
    QLocale m_nameCollatorLocale;
};
