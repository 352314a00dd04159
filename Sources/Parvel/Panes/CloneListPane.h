#pragma once

#include "Parvel/ViewModel/CloneSidebarSection.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class CloneStudioViewModel;
class EmptyClonesState;
class QBoxLayout;
class QComboBox;
class QLabel;
class VantoSymbolView;
class QScrollArea;
class QStackedLayout;
class VantoLazyCardList;
class VantoStyledButton;

// The clone list of the four clone sections: a header with the title, sort menu, stop-all
// and refresh, the live overview strip, and one row card per clone of the section. Cards are
// made as they scroll into view and kept; a publish that leaves the list's order alone
// updates them in place. An empty section shows the empty state instead. While the pointer is
// over the rows, a new order of the same clones (a launch, a measured size) waits until it
// leaves, so that a second click lands on the row it aimed at; a sort, search or section the
// user picks applies at once.
class CloneListPane : public QWidget {
    Q_OBJECT
public:
    explicit CloneListPane(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

    // The title of the list of a section with that many clones.
    static QString sectionHeaderTitle(CloneSidebarSection section, qsizetype count, VantoLanguage language);

private:
    // What led to a refresh of the list.
    enum class ListChange {
        records, // the model's clones changed (a card's own click may have led here)
        facts, // only what is known of them: statuses, sizes, the language
        pointerLeft, // the pointer left the rows, where it held the order
        view, // the section, the search or the order, chosen outside the cards
    };
    void showClones(ListChange change);
    // Takes the ids of the model's clones, in its order; whether they differ from those taken before.
    bool takeIDs();
    // What every card made shows of the Dock.
    void refreshCards();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refreshHeader(qsizetype count);

    CloneStudioViewModel &m_viewModel;
    QStackedLayout *m_pages;
    EmptyClonesState *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_header;
    QLabel *m_title;
    QComboBox *m_sort;
    VantoStyledButton *m_stopAll;
    VantoStyledButton *m_refresh;
    QWidget *m_strip;
    VantoSymbolView *m_runningIcon;
    QLabel *m_runningValue;
    QLabel *m_memoryValue;
    QLabel *m_diskValue;
    VantoStyledButton *m_cleanCaches;
    QBoxLayout *m_rows;
    VantoLazyCardList *m_list;
    // The ids of the model's clones, in its order: rows are found by them without reading records.
    QList<QUuid> m_ids;
    // Where in the model's clones the rows' clones are, and their ids, as the rows show them now;
    // the model's order they were taken from.
    QList<qsizetype> m_shown;
    QList<qsizetype> m_filtered;
    QList<QUuid> m_shownIDs;
    // The language the sort menu's entries were measured in.
    std::optional<VantoLanguage> m_sortLanguage;
    // While the rows are being refreshed.
    bool m_showing = false;
};
