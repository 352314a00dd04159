#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"

#include <QWidget>

class CloneStudioViewModel;
class MainCloneUIState;
class QBoxLayout;
class QLabel;
class QLineEdit;
class VantoStyledButton;

// The workspace groups: a header with the new-group button, the inline form that names a group
// and picks its clones (its input kept in the window's state), then a card per group with its
// members and the launch, stop and delete buttons, or a card saying there are none yet. A
// group's card is made when its place scrolls into view (or one screen below it), so a long
// list costs only a holder of the estimated height per group.
class WorkspaceGroupsPane : public QWidget {
    Q_OBJECT
public:
    WorkspaceGroupsPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState, QWidget *parent = nullptr);

    // The group's clones that exist, once each, in the clone list's order.
    static QList<CloneInstance> members(const CloneWorkspaceGroup &group, const QList<CloneInstance> &clones);

protected:
    bool event(QEvent *event) override;

private:
    void refresh();
    // Makes the cards whose holders are in view, or within one screen below it.
    void fillVisibleSlots();
    void scheduleFill();
    void refreshForm();
    void createGroup();
    QWidget *groupCard(const CloneWorkspaceGroup &group);
    QWidget *emptyCard();

    CloneStudioViewModel &m_viewModel;
    MainCloneUIState &m_uiState;
    QLabel *m_title;
    QLabel *m_subtitle;
    VantoStyledButton *m_newGroup;
    QWidget *m_form;
    QLineEdit *m_name;
    QLabel *m_noClones;
    QLabel *m_pickCaption;
    QWidget *m_chips;
    VantoStyledButton *m_cancel;
    VantoStyledButton *m_create;
    QBoxLayout *m_groups;
    // One holder per group, in list order; empty until its card is made.
    QList<QWidget *> m_slots;
    int m_estimatedCardHeight = 64;
    bool m_fillScheduled = false;
};
