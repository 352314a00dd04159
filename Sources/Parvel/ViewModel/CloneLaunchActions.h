#pragma once

#include "Parvel/ViewModel/CloneStudioEngine.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneRebuildActions;
class CloneSaveQueue;
class CloneStudioViewModel;
struct CloneStudioServices;

// Launching and stopping clones: one clone from its own shortcut, a workspace group in order,
// the clones marked for start-up once, a polite or forced stop of one clone, of a group or of
// every running clone, the Force Stop a report offers, and the stops a link asks for after a
// question. Owns whether the start-up launches ran and whether a link's question is on show;
// the statuses it waits for, the records it dates and the report it tells are the model's.
// The engine's launches and stops run on workers. The model owns it and routes the views'
// calls here.
class CloneLaunchActions : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, settings and report, read and set through its public
    // interface; the other rooms for the report's steps, the saves, the statuses and the
    // locations a launch repaired. The engine records into `engineStore`.
    CloneLaunchActions(const CloneStudioServices &services,
                       QString runtimeRoot,
                       std::shared_ptr<ParvelStore> engineStore,
                       CloneStudioViewModel &model,
                       CloneActionReports &reports,
                       CloneSaveQueue &saves,
                       CloneBackgroundRefresh &looks,
                       CloneRebuildActions &rebuild)
        : m_services(services)
        , m_runtimeRoot(std::move(runtimeRoot))
        , m_engineStore(std::move(engineStore))
        , m_model(model)
        , m_reports(reports)
        , m_saves(saves)
        , m_looks(looks)
        , m_rebuild(rebuild)
    {
    }

    StudioTask launchClone(CloneInstance clone);
    StudioTask stopClone(CloneInstance clone, bool force);
    StudioTask launchGroup(CloneWorkspaceGroup group);
    StudioTask stopGroup(CloneWorkspaceGroup group);
    StudioTask stopAllRunningClones();
    // Ends by force the clones the active report offers to (asked to quit, they still ran).
    StudioTask forceStopReportedClones();
    // What a link asks for when it stops clones: a sheet names what will happen, and only its
    // confirming answer stops them. A link never forces a stop.
    StudioTask stopCloneFromLink(CloneInstance clone);
    StudioTask stopAllRunningClonesFromLink();
    // Once: the clones marked for start-up that do not run, 0.45 s apart.
    StudioTask launchStartupClonesIfNeeded();
    // Makes sure the clone is not running before its files are moved or erased: when its
    // refreshed status says it runs, asks it to quit (through stopClone with its report when
    // `withReport`, else quietly) and waits up to 10 s for the status to say it stopped.
    // `stopped` tells whether it did.
    StudioTask stopAndWait(CloneInstance clone, bool withReport, std::shared_ptr<bool> stopped);
    QString stillRunningText(const QString &name) const;
    // Asks the question a link's change waits for; true on the confirming button. Links that
    // come while one is on show are dropped, not asked again.
    bool confirmLinkAction(const QString &title, const QString &what, const QString &confirm);
    // A finished report that offers Force Stop goes once none of the clones it offers it for
    // runs any more (they ended on their own, a save question answered).
    void dismissForceStopOfEnded();

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    QList<CloneInstance> groupMembers(const CloneWorkspaceGroup &group) const;
    // One member of a group stop or of stopping all: a step named after it and a polite stop
    // request, added to `asked` when one was sent.
    struct AskedToStop {
        CloneInstance clone;
        QUuid stepID;
        SteadyTime startedAt;
        // How its stop went, for what a clone still running says.
        CloneProcessCoordinator::StopOutcome outcome;
    };
    StudioTask stopMember(QUuid reportID, CloneInstance clone, std::shared_ptr<QList<AskedToStop>> asked);
    // Once the statuses are fresh: the steps of the clones asked that still run say so, and the
    // report offers to end them by force. Returns how many of them stopped.
    qsizetype settleStopped(const QUuid &reportID, const QList<AskedToStop> &asked);
    // Asks each clone to stop as a step of the report, waits `settle`, looks at the statuses
    // again and settles: how many of those asked stopped.
    StudioTaskOf<qsizetype> stopEach(QUuid reportID, QList<CloneInstance> clones, std::chrono::milliseconds settle,
                                     std::shared_ptr<QList<AskedToStop>> asked);
    void offerForceStop(const QUuid &reportID, const QList<QUuid> &cloneIDs);
    // Launches the clone from its own shortcut on a worker (rebuilt first when it is not the
    // clone's own or names another profile).
    QFuture<EngineResult<CloneStudioEngine::OwnLaunch>> launchOnWorker(const CloneInstance &clone) const;
    // What a launch repaired before it started the clone: the record its rebuilt shortcut gave
    // is adopted, and a profile taken back from a lost id is a step of the report.
    void landOwnLaunch(const QUuid &reportID, const CloneInstance &clone, const CloneStudioEngine::OwnLaunch &launch);

    const CloneStudioServices &m_services;
    const QString m_runtimeRoot;
    const std::shared_ptr<ParvelStore> m_engineStore;
    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    CloneSaveQueue &m_saves;
    CloneBackgroundRefresh &m_looks;
    CloneRebuildActions &m_rebuild;
    bool m_didRunStartupAutoLaunch = false;
    bool m_linkQuestionOpen = false;
};
