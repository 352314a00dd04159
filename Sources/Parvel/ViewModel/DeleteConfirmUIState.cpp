#include "Parvel/ViewModel/DeleteConfirmUIState.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QtConcurrent/QtConcurrentRun>

void DeleteConfirmUIState::setIsDeleting(bool deleting)
{
    vantoAssign(m_isDeleting, deleting, this, &DeleteConfirmUIState::isDeletingChanged);
}

void DeleteConfirmUIState::finishMeasuring(const StorageBreakdown &breakdown)
{
    vantoAssign(m_breakdown, breakdown, this, &DeleteConfirmUIState::breakdownChanged);
    vantoAssign(m_isCalculating, false, this, &DeleteConfirmUIState::isCalculatingChanged);
}

void DeleteConfirmUIState::startMeasuring(const CloneInstance &clone, Measure measure)
{
    connect(&m_measuring, &QFutureWatcherBase::finished, this, [this] {
        if (m_measuring.future().resultCount() > 0 && m_measuring.result())
            finishMeasuring(*m_measuring.result());
    });
    m_measuring.setFuture(QtConcurrent::run([measure = std::move(measure), clone]() -> std::optional<StorageBreakdown> {
        try {
            return measure(clone);
        } catch (...) {
            return std::nullopt;
        }
    }));
}
