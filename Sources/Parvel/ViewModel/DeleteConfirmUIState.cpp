#include "Parvel/ViewModel/DeleteConfirmUIState.h"

void DeleteConfirmUIState::setIsDeleting(bool deleting)
{
    if (m_isDeleting == deleting)
        return;
    m_isDeleting = deleting;
    emit isDeletingChanged();
}

void DeleteConfirmUIState::finishMeasuring(const StorageBreakdown &breakdown)
{
    if (m_breakdown != breakdown) {
        m_breakdown = breakdown;
        emit breakdownChanged();
    }
    if (m_isCalculating) {
        m_isCalculating = false;
        emit isCalculatingChanged();
    }
}
