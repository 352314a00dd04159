#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Builder/CloneHealthIssue.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneLaunchActions;
class CloneRebuildActions;
class CloneStudioViewModel;
struct CloneStudioServices;

// Upkeep of the clones: their disposable caches cleaned, a profile reset, the health check
// (the doctor's audit and its repairs) and the scan of the installed applications. Owns no
// state: it publishes the issues found and the applications scanned through the model, asks
// through its prompts, and reports through the action reports. The model owns it
// and routes the views' calls here.
class CloneMaintenanceActions : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, its footprints, settings, issues and applications, read
    // through its public interface; the other rooms for the report, the statuses and sizes,
    // the stops and the locations. `setScanningApps` and `setHealthIssues` publish the scan
    // and the audit; the engine records into `engineStore`.
    CloneMaintenanceActions(const CloneStudioServices &services,
                            QString runtimeRoot,
                            std::shared_ptr<ParvelStore> engineStore,
                            CloneStudioViewModel &model,
                            CloneActionReports &reports,
                            CloneBackgroundRefresh &looks,
                            CloneLaunchActions &launch,
                            CloneRebuildActions &rebuild,
                            std::function<void(bool)> setScanningApps,
                            std::function<void(QList<CloneHealthIssue>)> setHealthIssues)
        : m_services(services)
        , m_runtimeRoot(std::move(runtimeRoot))
        , m_engineStore(std::move(engineStore))
        , m_model(model)
        , m_reports(reports)
        , m_looks(looks)
        , m_launch(launch)
        , m_rebuild(rebuild)
        , m_setScanningApps(std::move(setScanningApps))
        , m_setHealthIssues(std::move(setHealthIssues))
    {
    }

    StudioTask cleanCache(CloneInstance clone);
    StudioTask cleanAllCaches();
    // What a link asks for: a sheet names the clones, and only its confirming answer cleans.
    StudioTask cleanAllCachesFromLink();
    // Asks first; a running clone is stopped before its profile is erased and laid out again.
    StudioTask resetProfileData(CloneInstance clone);

    StudioTask runDoctorAudit();
    // Moves profiles out of the guarded data folder, rebuilds the clones the audit named whose
    // source is still there, and audits again.
    StudioTask autoFixDoctorIssues();
    // Does nothing while a scan runs.
    StudioTask scanInstalledApps(bool showReport);

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    const CloneStudioServices &m_services;
    const QString m_runtimeRoot;
    const std::shared_ptr<ParvelStore> m_engineStore;
    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    CloneBackgroundRefresh &m_looks;
    CloneLaunchActions &m_launch;
    CloneRebuildActions &m_rebuild;
    const std::function<void(bool)> m_setScanningApps;
    const std::function<void(QList<CloneHealthIssue>)> m_setHealthIssues;
};
