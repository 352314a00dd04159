#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Builder/CloneCreateSpec.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/InstalledApp.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneDesktopActions;
class CloneIconCache;
class CloneProgressPublisher;
class CloneSaveQueue;
class CloneStudioViewModel;
struct CloneStudioServices;

// Making clones: a batch of new ones, quick numbered copies of an installed application and
// duplicates of a clone. Owns no state: it builds on the engine, reports through the action
// reports, and puts what it made into the model's list (through the save queue), selection
// and Dock pins (through the background looks). The model owns it and routes the views' calls
// here.
class CloneCreationActions : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, settings, selection and pins, read and set through its public
    // interface; the other rooms for the report, the progress, the saves, the statuses and
    // pins, the folders and hot keys, and the previews.
    CloneCreationActions(const CloneStudioServices &services,
                         QString runtimeRoot,
                         CloneStudioViewModel &model,
                         CloneActionReports &reports,
                         CloneProgressPublisher &progress,
                         CloneSaveQueue &saves,
                         CloneBackgroundRefresh &looks,
                         CloneDesktopActions &desktop,
                         CloneIconCache &icons)
        : m_services(services)
        , m_runtimeRoot(std::move(runtimeRoot))
        , m_model(model)
        , m_reports(reports)
        , m_progress(progress)
        , m_saves(saves)
        , m_looks(looks)
        , m_desktop(desktop)
        , m_icons(icons)
    {
    }

    // Builds the clones one after another, pins those that ask for the Dock, puts the new
    // ones at the head of the list and saves it. Hands back the clones made, in the order asked for.
    StudioTaskOf<QList<CloneInstance>> createBatchClones(QList<CloneCreateSpec> requests);
    // 1 to 10 ready-made copies of an installed application, numbered after its clones.
    StudioTask quickCloneInstalledApp(InstalledApp app, int count);
    // Another copy of the clone, with a fresh profile or a copy of the source's data.
    StudioTask duplicateExistingClone(CloneInstance source, bool copyProfileData);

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
    CloneIconCache &m_icons;
};
