#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"

#include <QObject>

#include <chrono>

class CloneStudioViewModel;

// Backups: a clone written to a portable archive, and an archive read back as a new clone
// once the user has seen what it would run. Owns no state: it asks through the model's
// prompts, reports through its action report and toast, and puts the imported clone into
// its list and selection. The model owns it and routes the views' calls here.
class CloneBackupActions : public QObject {
    Q_OBJECT

public:
    explicit CloneBackupActions(CloneStudioViewModel &model)
        : m_model(model)
    {
    }

    StudioTask exportCloneBackup(CloneInstance clone);
    // Loader variables of the archive are left out; when it brings launch arguments or
    // environment, the user is shown what the clone runs and asked once before it is kept.
    StudioTask importCloneBackup();

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    CloneStudioViewModel &m_model;
};
