#include "StudioTesting.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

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
    const auto running = runAs(mail);

    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    ASSERT_EQ(found.count(), 1);
    EXPECT_TRUE(found.first().first().toBool()) << "a clone started";
    EXPECT_EQ(statuses.count(), 1);
    EXPECT_EQ(studio.runningCount(), 1);
    EXPECT_EQ(studio.stripFigures().running, 1);
    ASSERT_TRUE(finishes(looks.refreshRuntimeStatuses()));
    EXPECT_EQ(statuses.count(), 1);

    ASSERT_TRUE(finishes(looks.refreshProfileSizes()));
    EXPECT_EQ(breakdowns.count(), 1);
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(studio.storageBreakdowns().keys().size(), 2);
    ASSERT_TRUE(finishes(looks.refreshProfileSizes()));
    EXPECT_EQ(breakdowns.count(), 1);

    // A clone gone takes only its own looks, and what counted it counts again.
    looks.forget(mail.id);
    ASSERT_EQ(found.count(), 2);
    EXPECT_TRUE(found.last().first().toBool());
    EXPECT_EQ(statuses.count(), 2);
    EXPECT_EQ(breakdowns.count(), 2);
    EXPECT_EQ(sizes.count(), 2);
    EXPECT_FALSE(studio.isRunning(mail.id));
    EXPECT_EQ(studio.stripFigures().running, 0);
    EXPECT_EQ(studio.storageBreakdowns().keys(), QList<QUuid>{chat.id});
    looks.forget(mail.id);
    EXPECT_EQ(statuses.count(), 2);
}
