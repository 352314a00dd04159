#pragma once

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Support/FakeApplicationEvents.h"
#include "Support/FakeHotkeyGrabber.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateSessionBus.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "Support/TestProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QFutureWatcher>
#include <QPromise>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

inline void PrintTo(const QUuid &uuid, std::ostream *out)
{
    *out << uuid.toString().toStdString();
}

// Runs the event loop until the future has finished (at most a minute); false when it did not.
template <class T>
bool finishes(const QFuture<T> &future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    QCoreApplication::processEvents();
    return future.isFinished();
}

// Runs the event loop until the condition holds (at most a minute).
template <class Condition>
bool eventuallyWithEvents(Condition condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The real engine, except that the next `toHold` status refreshes and launches wait (a
// status refresh after it has looked) until the test lets them go, one at a time, and so do
// the next `workToHold` rebuilds, relocations, application scans and inspections.
// `beforeWork` runs on the worker as each of those begins.
class HoldingEngine : public CloneStudioEngine {
public:
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot) const override
    {
        ++statusLooks;
        QList<CloneRuntimeStatus> statuses = CloneStudioEngine::runtimeStatuses(clones, runtimeRoot);
        holdIfAsked(toHold);
        return statuses;
    }
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot) const override
    {
        holdIfAsked(toHold);
        return CloneStudioEngine::launchOrFocus(clone, runtimeRoot);
    }
    CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &runtimeRoot, bool registering,
                                  ParvelStore &store) const override
    {
        const Working working(*this, u"rebuild"_s);
        return CloneStudioEngine::rebuildShortcut(clone, runtimeRoot, registering, store);
    }
    CloneInstance relocateProfileDirectory(const CloneInstance &clone, const QString &newProfilePath, const QString &runtimeRoot,
                                           const QString &thumbnailsRoot, bool registering, const Progress &onStep) const override
    {
        const Working working(*this, u"relocate"_s);
        return CloneStudioEngine::relocateProfileDirectory(clone, newProfilePath, runtimeRoot, thumbnailsRoot, registering,
                                                           onStep);
    }
    QList<InstalledApp> scanInstalledApps() const override
    {
        const Working working(*this, u"scan"_s);
        return CloneStudioEngine::scanInstalledApps();
    }
    std::optional<InstalledApp> inspectApp(const QString &appPath) const override
    {
        const Working working(*this, u"inspect"_s);
        return CloneStudioEngine::inspectApp(appPath);
    }
    void letOneGo() const { m_gate.release(); }

    mutable std::atomic<int> toHold{0};
    mutable std::atomic<int> workToHold{0};
    // Calls waiting now.
    mutable std::atomic<int> held{0};
    mutable std::atomic<int> statusLooks{0};
    // Rebuilds, relocations, scans and inspections under way now, and the most there were at once.
    mutable std::atomic<int> working{0};
    mutable std::atomic<int> mostWorking{0};
    std::function<void(const QString &call)> beforeWork;

private:
    struct Working {
        Working(const HoldingEngine &engine, const QString &call) : engine(engine)
        {
            const int now = ++engine.working;
            int most = engine.mostWorking;
            while (now > most && !engine.mostWorking.compare_exchange_weak(most, now)) {
            }
            if (engine.beforeWork)
                engine.beforeWork(call);
            engine.holdIfAsked(engine.workToHold);
        }
        ~Working() { --engine.working; }
        const HoldingEngine &engine;
    };
    void holdIfAsked(std::atomic<int> &counter) const
    {
        int left = counter.load();
        while (left > 0 && !counter.compare_exchange_weak(left, left - 1)) {
        }
        if (left <= 0)
            return;
        ++held;
        m_gate.acquire();
        --held;
    }
    mutable QSemaphore m_gate;
};

// A clock the test moves by hand.
class FakeClock : public VantoClock {
public:
    QDateTime now() const override { return wall; }
    std::chrono::steady_clock::time_point steadyNow() const override { return steady; }
    void advance(std::chrono::nanoseconds duration)
    {
        steady += duration;
        wall = wall.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    }

    QDateTime wall = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
    std::chrono::steady_clock::time_point steady{std::chrono::hours(1)};
};

// Records every pause. Pauses of the held durations (by default the toast's 3.6 s and the
// ticker's 5 s) wait until the test releases them; every other pause is over at once.
class FakeSleeper : public VantoSleeper {
public:
    QFuture<void> sleep(std::chrono::milliseconds duration) override
    {
        requested.append(duration);
        if (beforePause)
            beforePause(duration);
        if (!held.contains(duration))
            return QtFuture::makeReadyFuture();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        m_pending.append({duration, promise});
        return promise->future();
    }

    qsizetype pending(std::chrono::milliseconds duration) const
    {
        return std::count_if(m_pending.cbegin(), m_pending.cend(), [&](const Pending &p) { return p.duration == duration; });
    }
    // Ends the oldest held pause of that duration and lets the waiting code go on.
    void release(std::chrono::milliseconds duration)
    {
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending.at(i).duration != duration)
                continue;
            const Pending pause = m_pending.takeAt(i);
            pause.promise->finish();
            QCoreApplication::processEvents();
            return;
        }
        ADD_FAILURE() << "no pause of " << duration.count() << " ms is pending";
    }
    qsizetype count(std::chrono::milliseconds duration) const { return requested.count(duration); }

    QList<std::chrono::milliseconds> held{3600ms, 5000ms};
    QList<std::chrono::milliseconds> requested;
    // Runs when a pause begins, before it is over: lets a test wait for what the pause is for.
    std::function<void(std::chrono::milliseconds)> beforePause;

private:
    struct Pending {
        std::chrono::milliseconds duration;
        std::shared_ptr<QPromise<void>> promise;
    };
    QList<Pending> m_pending;
};

// Answers the panels and alerts from a script, in order; with no answer left the user cancels.
class ScriptedPrompts : public Prompts {
public:
    std::optional<QString> openPanel(const OpenPanel &panel) override
    {
        asked.append(panel);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    std::optional<QString> savePanel(const SavePanel &panel) override
    {
        askedToSave.append(panel);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }
    int alert(const Alert &alert) override
    {
        alerts.append(alert);
        if (whileAlertShows)
            whileAlertShows();
        return alertAnswers.isEmpty() ? -1 : alertAnswers.takeFirst();
    }

    QList<std::optional<QString>> answers;
    QList<OpenPanel> asked;
    QList<std::optional<QString>> saveAnswers;
    QList<SavePanel> askedToSave;
    // The position of the button chosen.
    QList<int> alertAnswers;
    QList<Alert> alerts;
    // Called while an alert waits for its answer.
    std::function<void()> whileAlertShows;
};

// A clone record only: its shortcut does not exist.
inline CloneInstance cloneNamed(const QString &name, CloneKind kind = CloneKind::appInstance)
{
    CloneInstance clone;
    clone.name = name;
    clone.sourceAppName = name;
    clone.kind = kind;
    clone.shortcutBundlePath = u"/nowhere/"_s + name + u".app"_s;
    return clone;
}

inline QStringList namesOf(const QList<CloneInstance> &clones)
{
    QStringList names;
    for (const CloneInstance &clone : clones)
        names.append(clone.name);
    return names;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A model on a temporary home: its store and runtime folder in there, a fake hot key
// grabber, scripted panels, a fake sleeper, application starts the test announces and a log
// of its own; the real engine, clock, clipboard and file manager unless a test gives others
// before makeModel().
class StudioTest : public ::testing::Test {
protected:
    ~StudioTest() override
    {
        model.reset();
        QCoreApplication::processEvents();
    }

    CloneStudioViewModel &makeModel()
    {
        model = std::make_unique<CloneStudioViewModel>(services());
        return *model;
    }
    // The real engine for the model made next, its next status look waiting on the worker.
    std::shared_ptr<HoldingEngine> holdingTheNextStatusLook()
    {
        const auto holding = std::make_shared<HoldingEngine>();
        holding->toHold = 1;
        engine = holding;
        return holding;
    }
    // Runs the event loop until the model has no save waiting or under way.
    bool savesLand() const
    {
        return !model || eventuallyWithEvents([&] { return !model->hasPendingSaves(); });
    }

    // Runs the event loop until the model holds the preview of every clone it lists (each is
    // composed on a worker and drawn once it is in), so a picture shows them on every run.
    bool previewsLoaded() const
    {
        return eventuallyWithEvents([&] {
            const QList<CloneInstance> clones = model->clones();
            return std::all_of(clones.cbegin(), clones.cend(),
                               [&](const CloneInstance &clone) { return !model->previewIcon(clone).isNull(); });
        });
    }

    // The services of the fixture, for a model made elsewhere (the studio's delegate).
    CloneStudioServices services()
    {
        CloneStudioServices services;
        services.storeRoot = ParvelPaths::appSupportRoot();
        services.runtimeDirectory = runtimeRoot;
        services.engine = engine;
        services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(std::make_unique<FakeHotkeyGrabber>(hotkeys));
        services.prompts = prompts;
        services.clock = clock;
        services.sleeper = sleeper;
        services.logger = &logger;
        services.applicationEvents = applicationEvents;
        return services;
    }

    // A process the clone's runtime record names, so the engine sees the clone running.
    std::unique_ptr<TestProcess> runAs(const CloneInstance &clone)
    {
        // It carries the clone's identity, as the processes of a clone's launch do: a stop signals
        // only processes that run the clone's program.
        auto process = std::make_unique<TestProcess>(
            u"env"_s, QStringList{u"PARVEL_ID="_s + clone.id.toString(QUuid::WithoutBraces), u"sleep"_s, u"600"_s});
        const QDateTime now = QDateTime::currentDateTimeUtc();
        CloneProcessCoordinator::writeRuntimeRecord({clone.id, process->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                    runtimeRoot);
        return process;
    }

    // A clone no stop ends: asked to, each of its processes starts its successor before it
    // goes, as an application that restarts itself does. Its first process begins a session
    // and is recorded, as a launcher starts an application; its successors carry the clone's
    // identity and key, as what a launch starts does. Dropped, the whole session ends. (Successors outlive the
    // test's pipes, so nothing is written to them.)
    std::unique_ptr<TestSession> runUnstoppable(const CloneInstance &clone)
    {
        const QString leaderFile = home.filePath(u"unstoppable-leader"_s);
        QFile::remove(leaderFile);
        QProcess::execute(u"setsid"_s,
                          {u"-f"_s, u"env"_s, u"PARVEL_ID="_s + clone.id.toString(QUuid::WithoutBraces),
                           u"PARVEL_CLONE_KEY="_s + QString::fromLatin1(CloneProcessCoordinator::makeCloneKey(clone.id, runtimeRoot)),
                           u"/bin/sh"_s, u"-c"_s,
                           u"echo $$ > '"_s + leaderFile +
                               u"'; exec >/dev/null 2>&1; again() { trap 'again & exit' TERM; : >\"$0\"; while :; do sleep 1; done; }; again"_s,
                           unstoppableReady()});
        EXPECT_TRUE(eventually([&] { return !FileTesting::readFile(leaderFile).trimmed().isEmpty(); }));
        auto session = std::make_unique<TestSession>(FileTesting::readFile(leaderFile).trimmed().toInt());
        awaitUnstoppable();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        CloneProcessCoordinator::writeRuntimeRecord({clone.id, session->pid(), session->pid(), now.addMSecs(-now.time().msec()), 0},
                                                    runtimeRoot);
        EXPECT_TRUE(eventually([&] { return CloneProcessCoordinator::runtimeStatus(clone, runtimeRoot).isRunning; }));
        return session;
    }

    // Waits until the unstoppable clone's newest process has set its trap (each says so with
    // a file): a stop that comes before would end it for good. Call it before each stop.
    void awaitUnstoppable()
    {
        EXPECT_TRUE(eventually([&] { return QFile::remove(unstoppableReady()); }));
    }

    QString unstoppableReady() const { return home.filePath(u"unstoppable-ready"_s); }

    // A bus of its own: another test's announced save would make this model reload from its
    // own store and drop the clones the test listed.
    PrivateSessionBus bus;
    TempHome home;
    const QString runtimeRoot = home.filePath(u"runtime"_s);
    std::shared_ptr<const CloneStudioEngine> engine;
    FakeHotkeyGrabber::State hotkeys;
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    std::shared_ptr<VantoClock> clock;
    std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
    std::shared_ptr<FakeApplicationEvents> applicationEvents = std::make_shared<FakeApplicationEvents>();
    VantoAppLogger logger{u"Parvel"_s, home.filePath(u"logs"_s), 1 << 20, 1, {}};
    std::unique_ptr<CloneStudioViewModel> model;
};

// Clones built by the engine from a fixture application, with the real launcher (the one
// beside the test program) in their shortcuts. Whatever they started is killed at the end.
class CloneStudioTest : public StudioTest {
protected:
    ~CloneStudioTest() override
    {
        model.reset();
        QList<qint64> pids;
        for (const CloneInstance &clone : std::as_const(m_built))
            for (const FixtureApps::Launch &launch : launchesOf(clone))
                pids.append(launch.pid);
        for (const QString &file : QDir(runtimeRoot).entryList({u"*.json"_s}, QDir::Files)) {
            QFile record(runtimeRoot + u'/' + file);
            if (record.open(QIODevice::ReadOnly))
                pids.append(Json::parse(record.readAll()).toObject().value(u"launcherPID"_s).toInteger());
        }
        // And whatever still runs from this home, such as a launcher that had not yet written its record.
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            const QString exe = QFileInfo(u"/proc/"_s + entry + u"/exe"_s).symLinkTarget();
            if (!exe.isEmpty() && exe.startsWith(home.path() + u'/'))
                pids.append(entry.toLongLong());
        }
        for (const qint64 pid : pids) {
            if (pid < 2)
                continue;
            ::kill(-pid_t(pid), SIGKILL);
            ::kill(pid_t(pid), SIGKILL);
        }
    }

    // The shortcut is a copy of the application that becomes it, so its starts are recorded
    // in the shortcut.
    static QList<FixtureApps::Launch> launchesOf(const CloneInstance &clone)
    {
        return FixtureApps::launches(FixtureApps::defaultRecordFolder(clone.shortcutBundlePath));
    }
    CloneInstance build(const QString &name) { return build(name, app); }
    // `profile`: the clone's data folder; by default one under ParvelData named with its random id.
    CloneInstance build(const QString &name, const QString &source, const std::optional<QString> &profile = std::nullopt)
    {
        CloneCreateSpec request;
        request.kind = CloneKind::appInstance;
        request.name = name;
        request.sourceAppPath = source;
        request.outputDirectory = home.filePath(u"Apps"_s);
        request.withDesktopEntry = false;
        request.customProfileDirectory = profile;
        m_built.append(
            CloneBundleBuilder::createClone(request, home.filePath(u"ParvelData"_s), runtimeRoot, home.filePath(u"Thumbnails"_s)));
        return m_built.last();
    }
    // The model on a store that holds these clones.
    CloneStudioViewModel &modelWith(const QList<CloneInstance> &clones)
    {
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
        return makeModel();
    }
    QString recordOf(const CloneInstance &clone) const { return ParvelPaths::runtimeFile(clone.id, runtimeRoot); }
    // The clones on disk once the model's saves have landed.
    QList<CloneInstance> stored() const
    {
        savesLand();
        return ParvelStore(ParvelPaths::appSupportRoot()).loadClones();
    }
    const CloneActionReport &report() const { return *model->activeActionReport(); }

    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Work"_s));

private:
    QList<CloneInstance> m_built;
};
