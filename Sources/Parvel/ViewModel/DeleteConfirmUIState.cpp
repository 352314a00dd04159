/*
 * Takes the delete sheet from measuring to measured, and signals each change of its state as it
 * happens.
 */
#include "Parvel/ViewModel/DeleteConfirmUIState.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

void DeleteConfirmUIState::setIsDeleting(bool deleting)
{
    vantoAssign(m_isDeleting, deleting, this, &DeleteConfirmUIState::isDeletingChanged);
}

void DeleteConfirmUIState::finishMeasuring(const StorageBreakdown &breakdown)
{
    // The breakdown goes first, so whoever hears that calculating has ended already finds the
    // figures in place.
    vantoAssign(m_breakdown, breakdown, this, &DeleteConfirmUIState::breakdownChanged);
    vantoAssign(m_isCalculating, false, this, &DeleteConfirmUIState::isCalculatingChanged);
}

void DeleteConfirmUIState::startMeasuring(const StudioTaskOf<std::optional<StorageBreakdown>> &measuring)
{
    whenFinished(*this, measuring, [this](const std::optional<StorageBreakdown> &breakdown) {
        if (breakdown)
            finishMeasuring(*breakdown);
    });
}
