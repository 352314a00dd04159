#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"

#include <QObject>

#include <chrono>
#include <optional>

class CloneStudioViewModel;

// Deleting a clone: what it takes on disk measured for the sheet that asks, then its shortcut,
// record and (when asked) its data removed, a running clone stopped first. Owns no state: it
// reports through the model's action report and toast, and takes the clone out of the list,
// the groups, the pins and the selection through the model. The model owns it and routes
// the views' calls here.
class CloneDeletionActions : public QObject {
    Q_OBJECT

public:
    explicit CloneDeletionActions(CloneStudioViewModel &model)
        : m_model(model)
    {
    }

    // What the clone takes on disk, measured on a worker; nothing when it could not be measured.
    StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> measureStorage(CloneInstance clone);
    StudioTask executeDeleteClone(CloneInstance clone, bool deleteProfileData,
                                  std::optional<CloneProcessCoordinator::StorageBreakdown> precomputedBreakdown);

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    CloneStudioViewModel &m_model;
};
