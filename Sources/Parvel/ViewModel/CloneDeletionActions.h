#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneDesktopActions;
class CloneLaunchActions;
class CloneSaveQueue;
class CloneStudioViewModel;
struct CloneStudioServices;

// Deleting a clone: what it takes on disk measured for the sheet that asks, then its shortcut,
// record and (when asked) its data removed, a running clone stopped first. Owns no state: it
// reports through the action reports, and takes the clone out of the list and the groups
// (through the save queue), the pins and looks (the background looks) and the selection. The model owns it and routes
// the views' calls here.
class CloneDeletionActions : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, settings, selection and pins, read and set through its
    // public interface; the other rooms for the report, the saves, the looks to forget, the
    // hot keys and the stop before the files go. The engine records into `engineStore`.
    CloneDeletionActions(const CloneStudioServices &services,
                         std::shared_ptr<ParvelStore> engineStore,
                         CloneStudioViewModel &model,
                         CloneActionReports &reports,
                         CloneSaveQueue &saves,
                         CloneBackgroundRefresh &looks,
                         CloneDesktopActions &desktop,
                         CloneLaunchActions &launch)
        : m_services(services)
        , m_engineStore(std::move(engineStore))
        , m_model(model)
        , m_reports(reports)
        , m_saves(saves)
        , m_looks(looks)
        , m_desktop(desktop)
        , m_launch(launch)
    {
    }

    // What the clone takes on disk, measured on a worker; nothing when it could not be measured.
    StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> measureStorage(CloneInstance clone);
    StudioTask executeDeleteClone(CloneInstance clone, bool deleteProfileData,
                                  std::optional<CloneProcessCoordinator::StorageBreakdown> precomputedBreakdown);

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    const CloneStudioServices &m_services;
    const std::shared_ptr<ParvelStore> m_engineStore;
    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    CloneSaveQueue &m_saves;
    CloneBackgroundRefresh &m_looks;
    CloneDesktopActions &m_desktop;
    CloneLaunchActions &m_launch;
};
