#include "Parvel/ViewModel/MainCloneUIState.h"

namespace {

template <class T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void MainCloneUIState::setDropTargeted(bool targeted)
{
    if (assign(m_isDropTargeted, targeted))
        emit isDropTargetedChanged();
}

void MainCloneUIState::setNewGroupName(const QString &name)
{
    if (assign(m_newGroupName, name))
        emit newGroupNameChanged();
}

void MainCloneUIState::setNewGroupColorHex(const QString &hex)
{
    if (assign(m_newGroupColorHex, hex))
        emit newGroupColorHexChanged();
}

void MainCloneUIState::setSelectedGroupCloneIDs(const QSet<QUuid> &ids)
{
    if (assign(m_selectedGroupCloneIDs, ids))
        emit selectedGroupCloneIDsChanged();
}

void MainCloneUIState::setShowNewGroupForm(bool show)
{
    if (assign(m_showNewGroupForm, show))
        emit showNewGroupFormChanged();
}
