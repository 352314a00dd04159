#pragma once

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Support/FakeHotkeyGrabber.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "Support/TestProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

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
// status refresh after it has looked) until the test lets them go, one at a time.
class HoldingEngine : public CloneStudioEngine {
public:
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot) const override
    {
        QList<CloneRuntimeStatus> statuses = CloneStudioEngine::runtimeStatuses(clones, runtimeRoot);
        holdIfAsked();
        return statuses;
    }
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot) const override
    {
        holdIfAsked();
        return CloneStudioEngine::launchOrFocus(clone, runtimeRoot);
    }
    void letOneGo() const { m_gate.release(); }

    mutable std::atomic<int> toHold{0};
    // Calls waiting now.
    mutable std::atomic<int> held{0};

private:
    void holdIfAsked() const
    {
        int left = toHold.load();
        while (left > 0 && !toHold.compare_exchange_weak(left, left - 1)) {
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
class FakeClock : public Clock {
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
class FakeSleeper : public Sleeper {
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

// Answers the panels from a script, in order; with no answer left the user cancels.
class ScriptedPrompts : public Prompts {
public:
    std::optional<QString> openPanel(const OpenPanel &panel) override
    {
        asked.append(panel);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }

    QList<std::optional<QString>> answers;
    QList<OpenPanel> asked;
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

// A model on a temporary home: its store and runtime folder in there, a fake hot key
// grabber, scripted panels, a fake sleeper and a log of its own; the real engine, clock,
// clipboard and file manager unless a test gives others before makeModel().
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
        return services;
    }

    // A process the clone's runtime record names, so the engine sees the clone running.
    std::unique_ptr<TestProcess> runAs(const CloneInstance &clone)
    {
        auto process = TestProcess::sleeper();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        CloneProcessCoordinator::writeRuntimeRecord({clone.id, process->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                    runtimeRoot);
        return process;
    }

    TempHome home;
    const QString runtimeRoot = home.filePath(u"runtime"_s);
    std::shared_ptr<const CloneStudioEngine> engine;
    FakeHotkeyGrabber::State hotkeys;
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    std::shared_ptr<Clock> clock;
    std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
    VantoAppLogger logger{u"Parvel"_s, home.filePath(u"logs"_s), 1 << 20, 1, {}};
    std::unique_ptr<CloneStudioViewModel> model;
};
