#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneDesktopActions;
class CloneProgressPublisher;
class CloneSaveQueue;
class CloneStudioViewModel;
struct CloneStudioServices;

// Backups: a clone written to a portable archive, and an archive read back as a new clone
// once the user has seen what it would run. Owns no state: it asks through the model's
// prompts, reports through the action reports, and puts the imported clone into its list
// (through the save queue) and selection. The model owns it and routes the views' calls here.
class CloneBackupActions : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, settings and selection, read and set through its public
    // interface; the other rooms for the report, the progress, the saves, the sizes and pins,
    // and the folders and panels.
    CloneBackupActions(const CloneStudioServices &services,
                       QString runtimeRoot,
                       CloneStudioViewModel &model,
                       CloneActionReports &reports,
                       CloneProgressPublisher &progress,
                       CloneSaveQueue &saves,
                       CloneBackgroundRefresh &looks,
                       CloneDesktopActions &desktop)
        : m_services(services)
        , m_runtimeRoot(std::move(runtimeRoot))
        , m_model(model)
        , m_reports(reports)
        , m_progress(progress)
        , m_saves(saves)
        , m_looks(looks)
        , m_desktop(desktop)
    {
    }

    StudioTask exportCloneBackup(CloneInstance clone);
    // Loader variables of the archive are left out; when it brings launch arguments or
    // environment, the user is shown what the clone runs and asked once before it is kept.
    StudioTask importCloneBackup();

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    const CloneStudioServices &m_services;
    const QString m_runtimeRoot;
    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    CloneProgressPublisher &m_progress;
    CloneSaveQueue &m_saves;
    CloneBackgroundRefresh &m_looks;
    CloneDesktopActions &m_desktop;
};
