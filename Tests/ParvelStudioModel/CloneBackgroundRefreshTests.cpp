#include "StudioTesting.h"

#include "Support/FileTesting.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The real engine, but the sizes of the clone whose data folder is `slowFolder` are read only
// once a writer comes to the pipe, as a folder on a mount that stopped answering is.
class SlowFolderEngine : public CloneStudioEngine {
public:
    SlowFolderEngine(QString slowFolder, QString pipe) : slowFolder(std::move(slowFolder)), pipe(std::move(pipe)) {}
    CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone) const override
    {
        if (clone.profileDirectoryPath == slowFolder) {
            ++waiting;
            QFile answer(pipe);
            if (answer.open(QIODevice::ReadOnly))
                answer.readAll();
            --waiting;
        }
        return CloneStudioEngine::calculateStorageBreakdown(clone);
    }
    // Lets the waiting read end, if one waits: a writer opens the pipe once the read has it open.
    void answer() const
    {
        const QDeadlineTimer deadline(60000);
        while (waiting > 0 && !deadline.hasExpired()) {
            if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                ::close(fd);
                return;
            }
            QThread::msleep(5);
        }
    }

    const QString slowFolder;
    const QString pipe;
    mutable std::atomic<int> waiting{0};
};

bool unreadableAt(const CloneBackgroundRefresh &looks, const QUuid &cloneID)
{
    return looks.storageBreakdown(cloneID).profileUnreadable;
}

} // namespace

TEST_F(StudioTest, TheTickerRefreshesEveryFiveSecondsWhileShownAndAClonesRuns)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    CloneBackgroundRefresh &looks = studio.backgroundRefresh();
    studio.setClones({mail});
    auto running = runAs(mail);

    ASSERT_TRUE(finishes(looks.setStudioWindowVisible(true)));
    EXPECT_TRUE(looks.isRunning(mail.id));
    EXPECT_TRUE(looks.isTelemetryRefreshRunning());
    EXPECT_EQ(sleeper->pending(5000ms), 1);
    sleeper->release(5000ms); // a refresh, then the next five seconds
    EXPECT_EQ(sleeper->count(5000ms), 2);
    EXPECT_EQ(sleeper->pending(5000ms), 1);

    // Hidden: stopped at once; the pause under way ends without a refresh or another pause.
    ASSERT_TRUE(finishes(looks.setStudioWindowVisible(false)));
    EXPECT_FALSE(looks.isTelemetryRefreshRunning());
    sleeper->release(5000ms);
    EXPECT_EQ(sleeper->count(5000ms), 2);
    EXPECT_EQ(sleeper->pending(5000ms), 0);

    // Shown again while it runs: a new loop. The refresh that sees the clone stopped ends it.
    ASSERT_TRUE(finishes(looks.setStudioWindowVisible(true)));
    EXPECT_TRUE(looks.isTelemetryRefreshRunning());
    QSignalSpy statuses(&studio, &CloneStudioViewModel::runtimeStatusesChanged);
    running.reset();
    sleeper->release(5000ms);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !looks.isTelemetryRefreshRunning(); }));
    EXPECT_FALSE(looks.isRunning(mail.id));
    EXPECT_GE(statuses.count(), 1);
    sleeper->release(5000ms); // the pause the loop had begun: nothing follows it
    EXPECT_EQ(sleeper->pending(5000ms), 0);
    EXPECT_EQ(sleeper->count(5000ms), 4);
}

TEST_F(StudioTest, TheTickerNeverStartsWithoutClones)
{
    CloneBackgroundRefresh &looks = makeModel().backgroundRefresh();
    ASSERT_TRUE(finishes(looks.setStudioWindowVisible(true)));
    EXPECT_TRUE(looks.isStudioWindowVisible());
    EXPECT_FALSE(looks.isTelemetryRefreshRunning());
    EXPECT_TRUE(sleeper->requested.isEmpty());
}

TEST_F(StudioTest, AnOlderStatusSnapshotNeverReplacesANewerOne)
{
    const auto holding = holdingTheNextStatusLook();
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    CloneBackgroundRefresh &looks = studio.backgroundRefresh();
    studio.setClones({mail});

    const StudioTask older = looks.refreshRuntimeStatuses(); // sees Mail stopped, then waits
    ASSERT_TRUE(eventually([&] { return holding->held == 1; }));
    const auto running = runAs(mail);
    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    EXPECT_TRUE(looks.isRunning(mail.id));
    holding->letOneGo();
    ASSERT_TRUE(finishes(older));
    EXPECT_FALSE(older.isCanceled());
    EXPECT_TRUE(looks.isRunning(mail.id));
}

// A refresh still looking on a worker holds what it reads of the clones, not the shown list:
// a star meanwhile changes the list in place instead of copying every record.
TEST_F(StudioTest, AStarDuringAStatusRefreshDoesNotCopyTheList)
{
    const auto holding = holdingTheNextStatusLook();
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail, cloneNamed(u"Chat"_s)});
    const CloneInstance *records = studio.clones().constData();

    const StudioTask refresh = studio.backgroundRefresh().refreshRuntimeStatuses();
    ASSERT_TRUE(eventually([&] { return holding->held == 1; }));
    studio.toggleFavorite(mail);
    EXPECT_TRUE(studio.clones().first().isFavorite);
    EXPECT_EQ(studio.clones().constData(), records);
    holding->letOneGo();
    ASSERT_TRUE(finishes(refresh));
    ASSERT_TRUE(savesLand());
}

// The model shows what the looks find as its own properties: each change once, and nothing
// when a look finds what was there.
TEST_F(StudioTest, WhatTheLooksFindTheModelPublishesOnce)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    const CloneInstance chat = cloneNamed(u"Chat"_s);
    CloneStudioViewModel &studio = makeModel();
    CloneBackgroundRefresh &looks = studio.backgroundRefresh();
    studio.setClones({mail, chat});
    QSignalSpy found(&looks, &CloneBackgroundRefresh::runtimeStatusesChanged);
    QSignalSpy statuses(&studio, &CloneStudioViewModel::runtimeStatusesChanged);
    QSignalSpy breakdowns(&studio, &CloneStudioViewModel::storageBreakdownsChanged);
    QSignalSpy sizes(&studio, &CloneStudioViewModel::profileSizesChanged);

    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    ASSERT_EQ(found.count(), 1);
    EXPECT_FALSE(found.last().first().toBool()) << "nothing runs";
    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    EXPECT_EQ(statuses.count(), 1);
    const auto running = runAs(mail);
    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    ASSERT_EQ(found.count(), 2);
    EXPECT_TRUE(found.last().first().toBool()) << "a clone started";
    EXPECT_EQ(statuses.count(), 2);
    EXPECT_EQ(studio.runningCount(), 1);
    EXPECT_EQ(studio.stripFigures().running, 1);

    ASSERT_TRUE(finishes(looks.refreshProfileSizes()));
    EXPECT_EQ(breakdowns.count(), 1);
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(studio.storageBreakdowns().keys().size(), 2);
    ASSERT_TRUE(finishes(looks.refreshProfileSizes()));
    EXPECT_EQ(breakdowns.count(), 1);

    // A clone gone takes only its own looks, and what counted it counts again.
    looks.forget(mail.id);
    ASSERT_EQ(found.count(), 3);
    EXPECT_TRUE(found.last().first().toBool());
    EXPECT_EQ(statuses.count(), 3);
    EXPECT_EQ(breakdowns.count(), 2);
    EXPECT_EQ(sizes.count(), 2);
    EXPECT_FALSE(studio.isRunning(mail.id));
    EXPECT_EQ(studio.stripFigures().running, 0);
    EXPECT_EQ(studio.storageBreakdowns().keys(), QList<QUuid>{chat.id});
    looks.forget(mail.id);
    EXPECT_EQ(statuses.count(), 3);
}

// Each look builds and frees its lists on a worker, whether or not it finds anything new: the
// studio goes idle after it too (lets go of what it kept and gives the heaps back), as after a
// change; looks that found nothing new still change nothing.
TEST_F(StudioTest, ALookThatFindsNothingNewStillLetsTheStudioGoIdle)
{
    CloneStudioViewModel &studio = makeModel();
    CloneBackgroundRefresh &looks = studio.backgroundRefresh();
    studio.setClones({cloneNamed(u"Mail"_s), cloneNamed(u"Chat"_s)});
    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    ASSERT_TRUE(finishes(looks.refreshProfileSizes()));
    ASSERT_TRUE(finishes(looks.refreshDockPinStates()));
    QSignalSpy idle(&studio, &CloneStudioViewModel::wentIdle);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !idle.isEmpty(); }));

    QSignalSpy statuses(&studio, &CloneStudioViewModel::runtimeStatusesChanged);
    QSignalSpy sizes(&studio, &CloneStudioViewModel::profileSizesChanged);
    for (const auto &look : QList<std::function<StudioTask()>>{[&] { return looks.refreshRuntimeStatuses(); },
                                                               [&] { return looks.refreshProfileSizes(); },
                                                               [&] { return looks.refreshDockPinStates(); }}) {
        const qsizetype before = idle.count();
        ASSERT_TRUE(finishes(look()));
        EXPECT_TRUE(eventuallyWithEvents([&] { return idle.count() > before; }));
    }
    EXPECT_EQ(statuses.count(), 0);
    EXPECT_EQ(sizes.count(), 0);
}

// A data folder that something on the way keeps from being read is said to be unreadable, not
// measured as empty; one not made yet is not. The look reads it on a worker and never waits on
// it: a pipe in its place is not opened for reading.
TEST_F(StudioTest, UnreadableDataFoldersAreToldApartFromMissingOnes)
{
    QList<CloneInstance> unreadable;
    for (const auto &[what, path] : FileTesting::unreadableFolders(home.filePath(u"Broken"_s))) {
        CloneInstance clone = cloneNamed(what);
        clone.profileDirectoryPath = path;
        unreadable.append(clone);
    }
    CloneInstance notMade = cloneNamed(u"Not Made Yet"_s);
    notMade.profileDirectoryPath = home.filePath(u"ParvelData/Profiles/Not Made Yet"_s);
    CloneInstance readable = cloneNamed(u"Readable"_s);
    readable.profileDirectoryPath = home.filePath(u"Readable"_s);
    FileTesting::makeFolder(readable.profileDirectoryPath);
    CloneStudioViewModel &studio = makeModel();
    CloneBackgroundRefresh &looks = studio.backgroundRefresh();
    studio.setClones(unreadable + QList<CloneInstance>{notMade, readable});

    ASSERT_TRUE(finishes(looks.refreshProfileSizes()));
    for (const CloneInstance &clone : std::as_const(unreadable)) {
        EXPECT_TRUE(looks.storageBreakdown(clone.id).profileUnreadable) << clone.name.toStdString();
        EXPECT_EQ(looks.profileSizes().value(clone.id, 1), 0u) << clone.name.toStdString();
    }
    EXPECT_FALSE(unreadableAt(looks, notMade.id));
    EXPECT_FALSE(unreadableAt(looks, readable.id));
    EXPECT_FALSE(unreadableAt(looks, QUuid::createUuid()));

    // Mended, the next look at that clone alone finds it readable.
    const CloneInstance &pipe = unreadable.at(2);
    ASSERT_TRUE(QFile::remove(pipe.profileDirectoryPath));
    FileTesting::makeFolder(pipe.profileDirectoryPath);
    QSignalSpy breakdowns(&studio, &CloneStudioViewModel::storageBreakdownsChanged);
    ASSERT_TRUE(finishes(looks.refreshProfileSizes(CloneIDSet{pipe.id})));
    EXPECT_FALSE(unreadableAt(looks, pipe.id));
    EXPECT_TRUE(unreadableAt(looks, unreadable.at(0).id));
    EXPECT_EQ(breakdowns.count(), 1);
}

// A data folder that does not answer holds up its own look, on its worker, and nothing else:
// the window keeps turning, its changes and the other looks land meanwhile.
TEST_F(StudioTest, ASlowDataFolderHoldsUpNothingButItsOwnLook)
{
    const QString pipe = home.filePath(u"slow mount answer"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    CloneInstance slow = cloneNamed(u"On A Slow Mount"_s);
    slow.profileDirectoryPath = home.filePath(u"slow mount/Profile"_s);
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    const auto slowEngine = std::make_shared<SlowFolderEngine>(slow.profileDirectoryPath, pipe);
    engine = slowEngine;
    const struct Answered {
        ~Answered() { engine.answer(); }
        const SlowFolderEngine &engine;
    } answeredAtLast{*slowEngine};
    CloneStudioViewModel &studio = makeModel();
    CloneBackgroundRefresh &looks = studio.backgroundRefresh();
    studio.setClones({slow, mail});

    const StudioTask sizes = looks.refreshProfileSizes();
    ASSERT_TRUE(eventually([&] { return slowEngine->waiting == 1; }));
    bool turned = false;
    QTimer::singleShot(0, &studio, [&] { turned = true; });
    ASSERT_TRUE(eventuallyWithEvents([&] { return turned; }));
    studio.toggleFavorite(mail);
    EXPECT_TRUE(studio.clones().last().isFavorite);
    const auto running = runAs(mail);
    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    EXPECT_TRUE(looks.isRunning(mail.id));
    EXPECT_FALSE(sizes.isFinished());
    EXPECT_TRUE(looks.storageBreakdowns().isEmpty());

    slowEngine->answer();
    ASSERT_TRUE(finishes(sizes));
    EXPECT_EQ(looks.storageBreakdowns().size(), 2);
    ASSERT_TRUE(savesLand());
}
