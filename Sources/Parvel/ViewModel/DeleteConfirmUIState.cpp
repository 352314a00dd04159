#include "Parvel/ViewModel/DeleteConfirmUIState.h"

#include <QtConcurrent/QtConcurrentRun>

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
