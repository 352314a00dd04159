/*
 * Setters of the main window's transient state. Each one hands its field, the new value and that
 * field's own change signal to vantoAssign and does nothing else, so no setter touches another
 * field and they can be called in any order.
 */
#include "Parvel/ViewModel/MainCloneUIState.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

void MainCloneUIState::setDropTargeted(bool targeted)
{
    vantoAssign(m_isDropTargeted, targeted, this, &MainCloneUIState::isDropTargetedChanged);
}

void MainCloneUIState::setNewGroupName(const QString &name)
{
    vantoAssign(m_newGroupName, name, this, &MainCloneUIState::newGroupNameChanged);
}

void MainCloneUIState::setNewGroupColorHex(const QString &hex)
{
    vantoAssign(m_newGroupColorHex, hex, this, &MainCloneUIState::newGroupColorHexChanged);
}

void MainCloneUIState::setSelectedGroupCloneIDs(const QSet<QUuid> &ids)
{
    vantoAssign(m_selectedGroupCloneIDs, ids, this, &MainCloneUIState::selectedGroupCloneIDsChanged);
}

void MainCloneUIState::setShowNewGroupForm(bool show)
{
    vantoAssign(m_showNewGroupForm, show, this, &MainCloneUIState::showNewGroupFormChanged);
}
