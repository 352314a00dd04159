/*
 * Checks that polling for running applications turns the difference between two looks into
 * launched and terminated signals. One test calls look() by hand, so that each change falls
 * between two known looks; the others call start() and let the interval drive the looks while the
 * event loop runs. Reported collects the signalled pids, and the checks ask only about pids the
 * test itself started.
 */
#include "Platform/Processes/ApplicationEvents.h"
#include "Support/EventLoopWait.h"
#include "Support/FixtureApps.h"
#include "Support/TestProcess.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the source reported; other tests' applications may start and end meanwhile too.
struct Reported {
    // Both lambdas hold this object's address, so it must stay in place, and no signal may arrive
    // once it is gone.
    explicit Reported(Platform::ApplicationEvents &events)
    {
        QObject::connect(&events, &Platform::ApplicationEvents::applicationLaunched, [this](qint32 pid) { launched.append(pid); });
        QObject::connect(&events, &Platform::ApplicationEvents::applicationTerminated, [this](qint32 pid) { terminated.append(pid); });
    }
    QList<qint32> launched;
    QList<qint32> terminated;
};

} // namespace

TEST(PolledApplicationEvents, ALookReportsTheApplicationsThatCameAndWent)
{
    QTemporaryDir dir;
    const QString app = FixtureApps::make(dir.path(), FixtureApps::plain(u"Watched"_s));
    Platform::PolledApplicationEvents events;
    Reported reported(events);

    const TestProcess before(app + u"/Contents/MacOS/Watched"_s, {});
    events.look(); // the first look only remembers
    EXPECT_TRUE(reported.launched.isEmpty());
    EXPECT_TRUE(reported.terminated.isEmpty());

    // Held by pointer so that the test can end this process between two looks, by reset().
    auto started = std::make_unique<TestProcess>(app + u"/Contents/MacOS/Watched"_s, QStringList());
    const auto plain = TestProcess::shell(u"sleep 60"_s);
    const qint32 pid = started->pid();
    events.look();
    EXPECT_TRUE(reported.launched.contains(pid));
    EXPECT_FALSE(reported.launched.contains(before.pid()));
    EXPECT_FALSE(reported.launched.contains(plain->pid())); // no application

    started.reset();
    events.look();
    EXPECT_TRUE(reported.terminated.contains(pid));
    EXPECT_FALSE(reported.terminated.contains(before.pid()));
    // Two looks have passed since the start, and the launch was reported by the first of them
    // only.
    EXPECT_EQ(reported.launched.count(pid), 1);
}

TEST(PolledApplicationEvents, OnceStartedItLooksOnEveryInterval)
{
    QTemporaryDir dir;
    const QString app = FixtureApps::make(dir.path(), FixtureApps::plain(u"Watched"_s));
    Platform::PolledApplicationEvents events(std::chrono::milliseconds(20));
    Reported reported(events);
    // Started ahead of the process: an application already there at the first look is only
    // remembered, and its pid would never reach the launched list.
    events.start();
    const TestProcess started(app + u"/Contents/MacOS/Watched"_s, {});
    EXPECT_TRUE(runEventsUntil([&] { return reported.launched.contains(started.pid()); }, QDeadlineTimer(60000)));
}

// Gone while a look of its own runs on a worker: the look ends with nothing to report to.
TEST(PolledApplicationEvents, GoneWhileALookRunsIsNoCrash)
{
    for (int round = 0; round < 40; ++round) {
        auto events = std::make_unique<Platform::PolledApplicationEvents>(std::chrono::milliseconds(1));
        events->start();
        // The condition is never true, so this simply runs events for about 3 ms, time enough for
        // looks at a 1 ms interval to begin.
        runEventsUntil([] { return false; }, QDeadlineTimer(3));
        events.reset();
        // A look still running on the pool ends within its own round, so trouble shows here and
        // not in a later test.
        QThreadPool::globalInstance()->waitForDone();
    }
}
