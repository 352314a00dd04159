#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"

#include <QObject>

#include <chrono>

class CloneStudioViewModel;

// Upkeep of the clones: their disposable caches cleaned, a profile reset, the health check
// (the doctor's audit and its repairs) and the scan of the installed applications. Owns no
// state: it publishes the issues found and the applications scanned through the model, asks
// through its prompts, and reports through its action report and toast. The model owns it
// and routes the views' calls here.
class CloneMaintenanceActions : public QObject {
    Q_OBJECT

public:
    explicit CloneMaintenanceActions(CloneStudioViewModel &model)
        : m_model(model)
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

    CloneStudioViewModel &m_model;
};
