#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"

#include <QObject>

#include <optional>

// What one presentation of the delete sheet shows: the clone's measured storage (none until
// measured) and whether a deletion started from it runs. Main thread only; made anew for every
// presentation.
class DeleteConfirmUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCalculating READ isCalculating NOTIFY isCalculatingChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting WRITE setIsDeleting NOTIFY isDeletingChanged)

public:
    using StorageBreakdown = CloneProcessCoordinator::StorageBreakdown;

    explicit DeleteConfirmUIState(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<StorageBreakdown> &breakdown() const { return m_breakdown; }
    bool isCalculating() const { return m_isCalculating; }
    bool isDeleting() const { return m_isDeleting; }
    void setIsDeleting(bool deleting);
    // Finishes with what the measurement (CloneStudioViewModel::measureStorage) found, while
    // this state exists. A measurement that fails leaves it calculating: the deletion then
    // measures for itself.
    void startMeasuring(const StudioTaskOf<std::optional<StorageBreakdown>> &measuring);
    // The measurement is over: the breakdown first, then the end of calculating.
    void finishMeasuring(const StorageBreakdown &breakdown);

signals:
    void breakdownChanged();
    void isCalculatingChanged();
    void isDeletingChanged();

private:
    std::optional<StorageBreakdown> m_breakdown;
    bool m_isCalculating = true;
    bool m_isDeleting = false;
};
