#include "StudioTesting.h"

#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Support/Programs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <csignal>

#include <malloc.h>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Launches that take no time and find nothing running: the studio saves after each one as
// after a real launch, while the test decides how often.
class InstantEngine : public CloneStudioEngine {
public:
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &) const override
    {
        return {false, u"Launched "_s + clone.name};
    }
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &, const QString &) const override { return {}; }
};

// Launches and stops that take no time, while another writer changes the last record, as the
// engine's own store does when a launch repairs a shortcut; a clone launched reads as running
// until it is stopped.
class LaunchBesideAnotherWriterEngine : public InstantEngine {
public:
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot) const override
    {
        ParvelStore(ParvelPaths::appSupportRoot()).updateClones([&](QList<CloneInstance> &stored) {
            stored.last().notes = u"Changed elsewhere while "_s + clone.name + u" launched"_s;
        }, VantoLanguage::en);
        const QMutexLocker lock(&m_lock);
        m_running.insert(clone.id);
        return InstantEngine::launchOrFocus(clone, runtimeRoot);
    }
    CloneProcessCoordinator::StopOutcome stopClone(const CloneInstance &clone, bool, const QString &) const override
    {
        const QMutexLocker lock(&m_lock);
        CloneProcessCoordinator::StopOutcome outcome;
        outcome.stopped = m_running.remove(clone.id);
        return outcome;
    }
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &) const override
    {
        const QMutexLocker lock(&m_lock);
        QList<CloneRuntimeStatus> statuses;
        for (const CloneInstance &clone : clones) {
            CloneRuntimeStatus status;
            if (m_running.contains(clone.id)) {
                status.isRunning = true;
                status.launcherPID = 4242;
            }
            statuses.append(status);
        }
        return statuses;
    }

private:
    mutable QMutex m_lock;
    mutable QSet<QUuid> m_running;
};

// The records of clones.json, read strictly: a file that does not decode fails the test.
QList<CloneInstance> storedStrictly()
{
    QFile file(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Json::records<CloneInstance>(Json::parse(file.readAll()), CloneInstance::fromJson);
}

QSet<QUuid> idsOf(const QList<CloneInstance> &clones)
{
    QSet<QUuid> ids;
    for (const CloneInstance &clone : clones)
        ids.insert(clone.id);
    return ids;
}

// Runs parvel-cli with each argument list at once, keeping the event loop (and so the
// studio) going until all have ended.
std::vector<std::unique_ptr<QProcess>> runAtOnce(const QList<QStringList> &runs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &arguments : runs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(TestPrograms::path(u"parvel-cli"_s), arguments);
    }
    const auto allEnded = [&] {
        return std::all_of(processes.cbegin(), processes.cend(),
                           [](const auto &process) { return process->state() == QProcess::NotRunning; });
    };
    EXPECT_TRUE(eventuallyWithEvents(allEnded));
    return processes;
}

class StudioBesideTheCommandLine : public CloneStudioTest, public ::testing::WithParamInterface<bool> {
protected:
    StudioBesideTheCommandLine()
    {
        // Without a bus the studio hears nothing of the command line's changes.
        if (!GetParam())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        engine = std::make_shared<InstantEngine>();
    }
};

class StudioSaves : public CloneStudioTest {
protected:
    StudioSaves() { engine = std::make_shared<InstantEngine>(); }
};

} // namespace

// The studio launches two clones every 100 ms, saving after each launch, while the command line
// creates ten clones at once and then deletes five of them, ten times over: every record the
// command line made and kept is there at the end, none it deleted came back, no delete
// failed, and the studio's own launches are counted.
TEST_P(StudioBesideTheCommandLine, EveryRecordTheCommandLineKeepsStaysAndNoneItDeletedComesBack)
{
    const bool withBus = GetParam();
    const CloneInstance own = build(u"Studio Own"_s);
    CloneStudioViewModel &studio = modelWith({own});
    if (withBus)
        studio.startObservingRuntimeEvents();

    // Every record the studio ever listed may be launched again, deleted ones included.
    QHash<QUuid, CloneInstance> seen;
    QList<StudioTask> launches;
    QTimer launcher;
    QObject::connect(&launcher, &QTimer::timeout, [&] {
        for (const CloneInstance &clone : studio.clones())
            seen.insert(clone.id, clone);
        const QList<CloneInstance> known = seen.values();
        launches.append(studio.launchClone(known.at(QRandomGenerator::global()->bounded(int(known.size())))));
        launches.append(studio.launchClone(own));
    });
    launcher.start(100);

    QSet<QUuid> kept;
    QSet<QUuid> deleted;
    for (int round = 0; round < 10; ++round) {
        QList<QStringList> creates;
        for (int i = 0; i < 10; ++i)
            creates.append({u"create"_s, app, u"--no-dock"_s, u"--json"_s, u"--name"_s, u"R%1 N%2"_s.arg(round).arg(i)});
        QList<QUuid> made;
        for (const auto &process : runAtOnce(creates)) {
            ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            const QJsonObject created =
                QJsonDocument::fromJson(process->readAllStandardOutput()).object().value(u"created"_s).toArray().first().toObject();
            made.append(*Json::parseUuid(created.value(u"id"_s).toString()));
        }
        QList<QStringList> deletes;
        for (int i = 0; i < made.size(); ++i) {
            if (i % 2 == 0) {
                deletes.append({u"delete"_s, Json::formatUuid(made.at(i))});
                deleted.insert(made.at(i));
            } else {
                kept.insert(made.at(i));
            }
        }
        for (const auto &process : runAtOnce(deletes))
            EXPECT_EQ(process->exitCode(), 0) << "round " << round << ": " << process->readAllStandardError().toStdString();
    }
    launcher.stop();
    for (const StudioTask &launch : std::as_const(launches))
        ASSERT_TRUE(finishes(launch));
    // One more, after the command line's last change: the studio then lists what is stored.
    ASSERT_TRUE(finishes(studio.launchClone(own)));
    ASSERT_TRUE(savesLand());

    QList<CloneInstance> stored;
    ASSERT_NO_THROW(stored = storedStrictly());
    const QSet<QUuid> ids = idsOf(stored);
    EXPECT_EQ(ids.size(), stored.size()) << "two records share an id";
    EXPECT_EQ(QSet<QUuid>(kept).subtract(ids), QSet<QUuid>()) << "records the command line kept were lost";
    EXPECT_EQ(QSet<QUuid>(deleted).intersect(ids), QSet<QUuid>()) << "records the command line deleted came back";
    EXPECT_EQ(stored.size(), kept.size() + 1);
    for (const CloneInstance &clone : stored) {
        if (clone.id == own.id) {
            EXPECT_GT(clone.launchCount, 0);
        }
    }
    EXPECT_GT(launches.size(), 20);
    // The studio's list is what is stored, the same records, once the read again that a save
    // asks for when it met another writer's changes has landed.
    EXPECT_TRUE(eventuallyWithEvents([&] { return idsOf(studio.clones()) == ids; }));
    EXPECT_EQ(idsOf(studio.clones()), ids);
}

INSTANTIATE_TEST_SUITE_P(, StudioBesideTheCommandLine, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "WithASessionBus" : "WithoutASessionBus";
                         });

// Each of the studio's saves applies only its own change to what another program stored
// meanwhile, and the studio shows the merged result.
TEST_F(StudioSaves, EachSaveAppliesOnlyItsOwnChangeToWhatIsStoredNow)
{
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({work});
    ParvelStore elsewhere(ParvelPaths::appSupportRoot());
    const CloneInstance outside = cloneNamed(u"Outside"_s);

    // The inspector edits the name while another program writes notes and adds a clone.
    CloneInstance edited = studio.clones().first();
    const CloneInstance base = edited;
    edited.name = u"Work Renamed"_s;
    elsewhere.updateClones([&](QList<CloneInstance> &clones) {
        clones.first().notes = u"written elsewhere"_s;
        clones.append(outside);
    }, VantoLanguage::en);
    ASSERT_TRUE(finishes(studio.saveAndRebuildClone(edited, base)));
    ASSERT_TRUE(savesLand());
    QList<CloneInstance> stored = storedStrictly();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).name, u"Work Renamed"_s);
    EXPECT_EQ(stored.at(0).notes, u"written elsewhere"_s);
    EXPECT_EQ(stored.at(1).id, outside.id);
    EXPECT_EQ(studio.clones(), stored);

    // A favourite mark and a launch touch their own fields only.
    elsewhere.updateClones([](QList<CloneInstance> &clones) { clones.first().notes = u"again"_s; }, VantoLanguage::en);
    studio.toggleFavorite(studio.clones().first());
    ASSERT_TRUE(finishes(studio.launchClone(studio.clones().first())));
    ASSERT_TRUE(savesLand());
    stored = storedStrictly();
    EXPECT_TRUE(stored.at(0).isFavorite);
    EXPECT_EQ(stored.at(0).launchCount, 1);
    EXPECT_EQ(stored.at(0).notes, u"again"_s);

    // A launch of a clone deleted elsewhere brings nothing back.
    elsewhere.updateClones([&](QList<CloneInstance> &clones) {
        clones.removeIf([&](const CloneInstance &c) { return c.id == outside.id; });
    }, VantoLanguage::en);
    ASSERT_TRUE(finishes(studio.launchClone(outside)));
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(idsOf(storedStrictly()), QSet<QUuid>{work.id});

    // Groups: one made elsewhere stays beside the studio's.
    CloneWorkspaceGroup other;
    other.name = u"Other"_s;
    elsewhere.saveGroups({other});
    studio.createGroup(u"Mine"_s, u"#3B82F6"_s, {work.id});
    ASSERT_TRUE(savesLand());
    QStringList names;
    for (const CloneWorkspaceGroup &group : elsewhere.loadGroups())
        names.append(group.name);
    EXPECT_EQ(names, (QStringList{u"Other"_s, u"Mine"_s}));
    ASSERT_EQ(studio.groups().size(), 2);
    EXPECT_EQ(studio.groups().first().id, other.id);
    studio.deleteGroup(studio.groups().constLast());
    ASSERT_TRUE(savesLand());
    ASSERT_EQ(elsewhere.loadGroups().size(), 1);
    EXPECT_EQ(elsewhere.loadGroups().first().id, other.id);

    // Settings: a folder chosen in the studio keeps a switch turned elsewhere.
    elsewhere.updateSettings([](ParvelSettings &settings) { settings.defaultAddToDock = false; });
    prompts->answers = {home.filePath(u"Shortcuts"_s)};
    studio.chooseOutputDirectory();
    ASSERT_TRUE(savesLand());
    const ParvelSettings settings = elsewhere.loadSettings();
    EXPECT_FALSE(settings.defaultAddToDock);
    EXPECT_EQ(settings.defaultOutputDirectoryPath, home.filePath(u"Shortcuts"_s));
    EXPECT_EQ(studio.settings(), settings);
}

// A change that cannot be saved is shown, said in an error toast, and saved with the next
// change once the file can be written again: nothing the user did is lost.
TEST_F(StudioSaves, AChangeThatCannotBeSavedIsKeptAndSavedWithTheNextOne)
{
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({work});
    const QString lock = ParvelPaths::appSupportRoot() + u"/clones.json.lock"_s;
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock)); // no lock can be taken: no save

    studio.toggleFavorite(work);
    EXPECT_TRUE(studio.clones().first().isFavorite);
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.toastIsError(); }));
    ASSERT_TRUE(studio.toastMessage());
    EXPECT_TRUE(studio.toastIsError());
    EXPECT_TRUE(studio.toastMessage()->startsWith(u"Changes could not be saved: "_s)) << studio.toastMessage()->toStdString();
    EXPECT_FALSE(storedStrictly().first().isFavorite);

    ASSERT_TRUE(QDir(lock).removeRecursively());
    ASSERT_TRUE(finishes(studio.launchClone(studio.clones().first())));
    ASSERT_TRUE(savesLand());
    const QList<CloneInstance> stored = storedStrictly();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().isFavorite);
    EXPECT_EQ(stored.first().launchCount, 1);
}

// A studio that quits right after its changes leaves every one of them on disk: it waits for
// the save under way and saves what waits after it.
TEST_F(StudioSaves, AStudioThatQuitsRightAfterItsChangesLeavesThemOnDisk)
{
    QList<CloneInstance> clones;
    for (int i = 0; i < 50; ++i)
        clones.append(cloneNamed(u"Clone %1"_s.arg(i)));
    CloneStudioViewModel &studio = modelWith(clones);
    for (const CloneInstance &clone : std::as_const(clones))
        studio.toggleFavorite(clone);
    studio.createGroup(u"All"_s, u"#3B82F6"_s, {clones.first().id});
    // The settings are saved on a worker like the rest: one change under way, one waiting.
    studio.changeSettings([](ParvelSettings &settings) { settings.defaultAddToDock = false; });
    studio.changeSettings([](ParvelSettings &settings) { settings.defaultOutputDirectoryPath = u"/srv/Shortcuts"_s; });
    model.reset();

    const QList<CloneInstance> stored = storedStrictly();
    ASSERT_EQ(stored.size(), clones.size());
    for (const CloneInstance &clone : stored)
        EXPECT_TRUE(clone.isFavorite) << clone.name.toStdString();
    ASSERT_EQ(ParvelStore(ParvelPaths::appSupportRoot()).loadGroups().size(), 1);
    const ParvelSettings settings = ParvelStore(ParvelPaths::appSupportRoot()).loadSettings();
    EXPECT_FALSE(settings.defaultAddToDock);
    EXPECT_EQ(settings.defaultOutputDirectoryPath, u"/srv/Shortcuts"_s);
}

// The list the studio shows is its own from the start, after a reload of another writer's
// change and after a save that brought one in: a star changes it in place instead of copying
// every record (which, at thousands of clones, stalls the window).
TEST_F(StudioSaves, AStarAfterStartOrAnotherWritersChangeDoesNotCopyTheList)
{
    const QList<CloneInstance> clones{cloneNamed(u"Mail"_s), cloneNamed(u"Chat"_s), cloneNamed(u"Notes"_s)};
    CloneStudioViewModel &studio = modelWith(clones);
    ParvelStore elsewhere(ParvelPaths::appSupportRoot());
    const auto addedElsewhere = [&](const QString &name) {
        elsewhere.updateClones([&](QList<CloneInstance> &stored) { stored.append(cloneNamed(name)); }, VantoLanguage::en);
    };
    const auto starWithoutACopy = [&](const char *after) {
        SCOPED_TRACE(after);
        const CloneInstance *records = studio.clones().constData();
        const CloneInstance first = studio.clones().first();
        studio.toggleFavorite(first);
        EXPECT_NE(studio.clones().first().isFavorite, first.isFavorite);
        EXPECT_EQ(studio.clones().constData(), records);
        ASSERT_TRUE(savesLand());
    };
    starWithoutACopy("the start's read");
    starWithoutACopy("the studio's own save");

    addedElsewhere(u"Made elsewhere"_s);
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    ASSERT_EQ(studio.clones().size(), 4);
    starWithoutACopy("a reload of another writer's change");

    // A save onto another writer's version shows what it merged into.
    addedElsewhere(u"Also made elsewhere"_s);
    studio.toggleFavorite(studio.clones().at(1));
    ASSERT_TRUE(savesLand());
    ASSERT_EQ(studio.clones().size(), 5);
    starWithoutACopy("a save that brought another writer's change in");
    EXPECT_EQ(idsOf(storedStrictly()), idsOf(studio.clones()));
}

// A launch whose save meets another writer's change, and the stop after it, cost the studio's
// thread the same with 10,000 clones as with 100: the record the other writer changed is put
// in place in the list shown (compared with it on a worker; the list is not copied), and the
// status looks change the clone's own status alone.
TEST_F(StudioSaves, ALaunchBesideAnotherWriterPublishesOnlyWhatChanged)
{
    struct Work {
        quint64 recordsPublished = 0;
        quint64 statusesPublished = 0;
        qsizetype listChanges = 0;
        bool listKept = false;
    };
    const auto workOf = [&](int count) {
        SCOPED_TRACE(count);
        QList<CloneInstance> clones;
        clones.reserve(count);
        for (int i = 0; i < count; ++i) {
            clones.append(cloneNamed(u"Clone %1"_s.arg(i)));
            clones.last().notes = u"Notes of clone %1"_s.arg(i);
        }
        engine = std::make_shared<LaunchBesideAnotherWriterEngine>();
        CloneStudioViewModel &studio = modelWith(clones);
        const CloneInstance launched = studio.clones().at(1);
        const CloneInstance *records = studio.clones().constData();
        const CloneInstance untouched = studio.clones().at(count / 2);
        const quint64 recordsBefore = studio.recordsPublished();
        const quint64 statusesBefore = studio.backgroundRefresh().statusesPublished();
        QSignalSpy listChanges(&studio, &CloneStudioViewModel::clonesChanged);

        EXPECT_TRUE(finishes(studio.launchClone(launched)));
        EXPECT_TRUE(savesLand());
        EXPECT_TRUE(studio.isRunning(launched.id));
        EXPECT_EQ(studio.clones().at(1).launchCount, launched.launchCount + 1);
        EXPECT_EQ(studio.clones().last().notes, u"Changed elsewhere while Clone 1 launched"_s);
        // A record neither writer changed is still the one shown, its texts shared.
        EXPECT_TRUE(studio.clones().at(count / 2).notes.isSharedWith(untouched.notes));
        // Both writers' changes are on disk.
        const QList<CloneInstance> onDisk = stored();
        EXPECT_EQ(onDisk.at(1).launchCount, launched.launchCount + 1);
        EXPECT_EQ(onDisk.last().notes, studio.clones().last().notes);
        EXPECT_TRUE(finishes(studio.stopClone(studio.clones().at(1), false)));
        EXPECT_FALSE(studio.isRunning(launched.id));

        Work work;
        work.recordsPublished = studio.recordsPublished() - recordsBefore;
        work.statusesPublished = studio.backgroundRefresh().statusesPublished() - statusesBefore;
        work.listChanges = listChanges.size();
        work.listKept = studio.clones().constData() == records;
        model.reset();
        return work;
    };
    for (const int count : {100, 10'000}) {
        const Work work = workOf(count);
        EXPECT_EQ(work.recordsPublished, 1u) << count;
        // Running after the launch, stopped after the stop.
        EXPECT_EQ(work.statusesPublished, 2u) << count;
        // The launch's own change, then the other writer's record.
        EXPECT_EQ(work.listChanges, 2) << count;
        EXPECT_TRUE(work.listKept) << count;
    }
}

// What a change costs the studio's thread does not grow with the list: a star, a launch and a
// reload of another writer's change look at the profile paths they bring (to tell whether the
// migration banner shows), never at every clone's, with 100 clones as with 10,000; and a star
// or a launch makes again in place what is kept per clone (the facts the counts and banner
// read, the footprints a look at every clone takes), never a new list of them all; and the
// footprints made after each change, a delete too, are those of the records it touched.
TEST_F(StudioSaves, AChangeLooksOnlyAtTheProfilePathsItBrings)
{
    struct Looked {
        quint64 star = 0;
        quint64 launch = 0;
        quint64 reload = 0;
        quint64 footprintsMadeByStar = 0;
        quint64 footprintsMadeByLaunch = 0;
        quint64 footprintsMadeByDelete = 0;
        quint64 footprintsMadeByReload = 0;
        bool footprintKeptByDelete = false;
        quint64 listsMadeByStar = 0;
        quint64 listsMadeByLaunch = 0;
        quint64 listsMadeByStarWhileSearching = 0;
        quint64 listsMadeByStarWhileLooking = 0;
    };
    const auto lookedAt = [&](int count) {
        SCOPED_TRACE(count);
        QList<CloneInstance> clones;
        clones.reserve(count);
        for (int i = 0; i < count; ++i) {
            CloneInstance clone = cloneNamed(u"Clone %1"_s.arg(i), i % 3 == 0 ? CloneKind::webApp : CloneKind::appInstance);
            // Every tenth in the desktop's own data folder, as clones of older versions were.
            clone.profileDirectoryPath = (i % 10 == 0 ? home.dataHome() : home.filePath(u"ParvelData"_s)) + u"/clone-%1"_s.arg(i);
            clones.append(clone);
        }
        const auto holding = std::make_shared<HoldingEngine>();
        engine = holding;
        CloneStudioViewModel &studio = modelWith(clones);
        // What the banners and the sidebar show after each change.
        const auto shown = [&] { return std::tuple(studio.protectedAppSupportCloneCount(), studio.appCloneCount(), studio.webAppCount()); };
        EXPECT_EQ(shown(), std::tuple(count / 10, count - (count + 2) / 3, (count + 2) / 3));
        // A look at every clone, as the studio's start and an application's start make.
        const auto lookAtAll = [&] {
            EXPECT_TRUE(finishes(studio.refreshRuntimeStatuses()));
            // The look's worker lets go of the footprints it was handed.
            studioWorkers().waitForDone(60000);
        };
        lookAtAll();
        // The first facts and footprints were made as new lists.
        EXPECT_GE(studio.cloneListsMade(), 2u);
        Looked looked;
        quint64 before = studio.profilePathsLookedAt();
        const auto since = [&] { return studio.profilePathsLookedAt() - std::exchange(before, studio.profilePathsLookedAt()); };
        quint64 listsBefore = studio.cloneListsMade();
        const auto listsSince = [&] { return studio.cloneListsMade() - std::exchange(listsBefore, studio.cloneListsMade()); };
        quint64 footprintsBefore = studio.footprintsMade();
        const auto footprintsSince = [&] { return studio.footprintsMade() - std::exchange(footprintsBefore, studio.footprintsMade()); };

        // While a look at every clone still holds the footprints on its worker, a star and the
        // next look share them rather than copy them.
        holding->toHold = 1;
        const StudioTask heldLook = studio.refreshRuntimeStatuses();
        EXPECT_TRUE(eventuallyWithEvents([&] { return holding->held == 1; }));
        studio.toggleFavorite(studio.clones().at(count / 4));
        shown();
        EXPECT_TRUE(finishes(studio.refreshRuntimeStatuses()));
        looked.listsMadeByStarWhileLooking = listsSince();
        holding->letOneGo();
        EXPECT_TRUE(finishes(heldLook));
        EXPECT_TRUE(savesLand());

        studio.toggleFavorite(studio.clones().at(count / 2));
        shown();
        looked.star = since();
        EXPECT_TRUE(savesLand());
        lookAtAll();
        looked.listsMadeByStar = listsSince();
        looked.footprintsMadeByStar = footprintsSince();

        EXPECT_TRUE(finishes(studio.launchClone(studio.clones().at(1))));
        shown();
        looked.launch = since();
        EXPECT_TRUE(savesLand());
        lookAtAll();
        looked.listsMadeByLaunch = listsSince();
        looked.footprintsMadeByLaunch = footprintsSince();

        // With a search on show, the star's list is searched again; only its text is made again.
        studio.setSearchQuery(u"clone"_s);
        EXPECT_EQ(studio.filteredPositions().size(), count);
        listsSince();
        studio.toggleFavorite(studio.clones().at(count / 3));
        EXPECT_EQ(studio.filteredPositions().size(), count);
        shown();
        EXPECT_TRUE(savesLand());
        looked.listsMadeByStarWhileSearching = listsSince();
        studio.setSearchQuery({});

        // Another writer moves one profile into the data folder and adds a clone.
        ParvelStore(ParvelPaths::appSupportRoot()).updateClones([&](QList<CloneInstance> &stored) {
            stored[1].profileDirectoryPath = home.dataHome() + u"/moved"_s;
            CloneInstance added = cloneNamed(u"Added"_s);
            added.profileDirectoryPath = home.filePath(u"ParvelData/added"_s);
            stored.prepend(added);
        }, VantoLanguage::en);
        EXPECT_TRUE(finishes(studio.reloadFromDisk()));
        EXPECT_EQ(shown(), std::tuple(count / 10 + 1, count + 1 - (count + 2) / 3, (count + 2) / 3));
        looked.reload = since();
        EXPECT_TRUE(savesLand());
        lookAtAll();
        looked.footprintsMadeByReload = footprintsSince();

        // A delete while a look holds the footprints: the list made without the clone takes
        // the others' over, the very same ones.
        const CloneFootprint *last = studio.footprints().last().get();
        holding->toHold = 1;
        const StudioTask lookDuringDelete = studio.refreshRuntimeStatuses();
        EXPECT_TRUE(eventuallyWithEvents([&] { return holding->held == 1; }));
        EXPECT_TRUE(finishes(studio.deletionActions().executeDeleteClone(studio.clones().at(count / 5), false, std::nullopt)));
        holding->letOneGo();
        EXPECT_TRUE(finishes(lookDuringDelete));
        EXPECT_TRUE(savesLand());
        lookAtAll();
        EXPECT_EQ(studio.clones().size(), count);
        looked.footprintsMadeByDelete = footprintsSince();
        looked.footprintKeptByDelete = studio.footprints().last().get() == last;
        model.reset();
        return looked;
    };
    for (const int count : {100, 10'000}) {
        const Looked looked = lookedAt(count);
        EXPECT_EQ(looked.footprintsMadeByStar, 0u) << count;
        EXPECT_EQ(looked.footprintsMadeByLaunch, 0u) << count;
        EXPECT_EQ(looked.footprintsMadeByDelete, 0u) << count;
        EXPECT_TRUE(looked.footprintKeptByDelete) << count;
        // The moved clone's and the added one's.
        EXPECT_EQ(looked.footprintsMadeByReload, 2u) << count;
        EXPECT_EQ(looked.star, 0u) << count;
        EXPECT_EQ(looked.launch, 0u) << count;
        EXPECT_EQ(looked.reload, 2u) << count;
        EXPECT_EQ(looked.listsMadeByStar, 0u) << count;
        EXPECT_EQ(looked.listsMadeByLaunch, 0u) << count;
        EXPECT_EQ(looked.listsMadeByStarWhileSearching, 0u) << count;
        EXPECT_EQ(looked.listsMadeByStarWhileLooking, 0u) << count;
    }
}

// A reload after another writer's save takes the records it left as they were from the list
// shown (their texts shared: nothing decoded again) and publishes the list once; a reload that
// finds nothing new publishes nothing.
TEST_F(StudioSaves, AReloadTakesTheRecordsAnotherWriterLeftFromTheListShown)
{
    QList<CloneInstance> clones;
    for (int i = 0; i < 1'500; ++i) {
        clones.append(cloneNamed(u"Clone %1"_s.arg(i)));
        clones.last().notes = u"Notes of clone %1"_s.arg(i);
    }
    CloneStudioViewModel &studio = modelWith(clones);
    const QList<CloneInstance> before = studio.clones();
    QSignalSpy published(&studio, &CloneStudioViewModel::clonesChanged);
    ParvelStore(ParvelPaths::appSupportRoot()).updateClones([](QList<CloneInstance> &stored) {
        stored[700].notes = u"changed elsewhere"_s;
        stored.prepend(cloneNamed(u"Made elsewhere"_s));
    }, VantoLanguage::en);
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    EXPECT_EQ(published.size(), 1);
    const QList<CloneInstance> &after = studio.clones();
    EXPECT_EQ(after, ParvelStore(ParvelPaths::appSupportRoot()).loadClones());
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.first().name, u"Made elsewhere"_s);
    for (const qsizetype i : {0, 1, 699, 700, 701, 1'499}) {
        SCOPED_TRACE(i);
        const bool changed = i == 700;
        EXPECT_EQ(after[i + 1].notes.constData() != before[i].notes.constData(), changed);
        EXPECT_EQ(after[i + 1].name.constData() != before[i].name.constData(), changed);
    }

    published.clear();
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    EXPECT_EQ(published.size(), 0);
    // A star is saved and shown as ever after such a reload.
    studio.toggleFavorite(after[5]);
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(stored(), studio.clones());
    EXPECT_TRUE(studio.clones()[5].isFavorite);
}

// Records whose variables and Info.plist overrides were stored without ids (by an earlier
// build, another program, a hand) read the same at every read: a save that meets another
// writer's change, or a reload, shows the records that writer changed and keeps the others as
// shown, rather than handing out a new copy of every record with such entries each time (the
// copies shown freed and made again at every save leave the heaps in pieces).
TEST_F(StudioSaves, RecordsWithEntriesStoredWithoutIdsAreKeptAsShownAcrossSavesAndReloads)
{
    QJsonArray records;
    for (int i = 0; i < 300; ++i) {
        CloneInstance clone = cloneNamed(u"Clone %1"_s.arg(i));
        if (i % 2 == 0) {
            clone.environmentVariables = {{QUuid::createUuid(), u"LANG"_s, u"en_US.UTF-8"_s},
                                          {QUuid::createUuid(), u"DIR"_s, u"/tmp/%1"_s.arg(i)}};
            clone.infoPlistOverrides = {{QUuid::createUuid(), u"LSUIElement"_s, u"YES"_s}};
        }
        QJsonObject record = clone.toJson();
        for (const QString &list : {u"environmentVariables"_s, u"infoPlistOverrides"_s}) {
            QJsonArray entries = record.value(list).toArray();
            for (QJsonValueRef entry : entries) {
                QJsonObject withoutID = entry.toObject();
                withoutID.remove(u"id"_s);
                entry = withoutID;
            }
            record.insert(list, entries);
        }
        records.append(record);
    }
    Platform::writeFileAtomically(ParvelPaths::appSupportRoot() + u"/clones.json"_s, Json::encodePretty(records));
    CloneStudioViewModel &studio = makeModel();
    const QList<CloneInstance> before = studio.clones();
    ASSERT_EQ(before.size(), records.size());
    ParvelStore elsewhere(ParvelPaths::appSupportRoot());
    // How many records shown are copies other than those shown at the start, `offset` places on.
    const auto handedOutAnew = [&](qsizetype offset) {
        const QList<CloneInstance> &now = studio.clones();
        qsizetype anew = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            anew += now.at(i + offset).name.constData() != before.at(i).name.constData() ? 1 : 0;
        return anew;
    };

    // A star saved over another writer's change.
    elsewhere.updateClones([](QList<CloneInstance> &stored) { stored[100].notes = u"changed elsewhere"_s; }, VantoLanguage::en);
    studio.toggleFavorite(before.at(6));
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(studio.clones().at(100).notes, u"changed elsewhere"_s);
    EXPECT_TRUE(studio.clones().at(6).isFavorite);
    EXPECT_EQ(handedOutAnew(0), 1);

    // A reload of another writer's change.
    QSignalSpy published(&studio, &CloneStudioViewModel::clonesChanged);
    elsewhere.updateClones([](QList<CloneInstance> &stored) { stored.prepend(cloneNamed(u"Made elsewhere"_s)); }, VantoLanguage::en);
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    EXPECT_EQ(published.size(), 1);
    ASSERT_EQ(studio.clones().size(), before.size() + 1);
    EXPECT_EQ(handedOutAnew(1), 1);
    EXPECT_EQ(stored(), studio.clones());
}

// What stars, saves and reloads of another writer's changes kept to make the next one cheap
// (the list a store keeps of what it wrote, records decoded again) goes once the studio is
// idle: the memory in use comes back to where it was after the first round, less than one
// more copy of the list away.
TEST_F(StudioSaves, WhatChangesKeepIsLetGoOfOnceTheStudioIsIdle)
{
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    constexpr int count = 3'000;
    QList<CloneInstance> clones;
    for (int i = 0; i < count; ++i) {
        clones.append(cloneNamed(u"Clone %1"_s.arg(i)));
        clones.last().notes = u"Notes of clone %1, written out at some length as people do"_s.arg(i);
    }
    CloneStudioViewModel &studio = modelWith(clones);
    clones = {};
    ParvelStore elsewhere(ParvelPaths::appSupportRoot());
    // A star, another writer's change read, a star again: what the list's looks keep is made.
    const auto round = [&](int number) {
        studio.toggleFavorite(studio.clones().at(number));
        ASSERT_TRUE(savesLand());
        elsewhere.updateClones([&](QList<CloneInstance> &stored) { stored[count / 2].notes = u"Changed %1"_s.arg(number); },
                               VantoLanguage::en);
        ASSERT_TRUE(finishes(studio.reloadFromDisk()));
        studio.toggleFavorite(studio.clones().at(number));
        ASSERT_TRUE(savesLand());
    };
    round(0);
    studio.saveQueue().releaseIdleMemory().waitForFinished();
    const qint64 afterFirst = inUse();
    const qint64 oneCopy = qint64(count) * qint64(sizeof(CloneInstance));
    for (int number = 1; number < 6; ++number)
        round(number);
    EXPECT_GT(inUse() - afterFirst, oneCopy);
    EXPECT_TRUE(eventuallyWithEvents([&] { return inUse() - afterFirst < oneCopy / 2; }))
        << "kept " << (inUse() - afterFirst) / 1024 << " KB more than after the first round";
    EXPECT_EQ(stored(), studio.clones());
}

// A search keeps a text per clone and a name order a collation key per name while they are on
// show; once the search is cleared or another order picked and the studio is idle, the memory
// in use is back near where it was before, and both still work when picked again.
TEST_F(StudioSaves, ASearchAndANameOrderLetGoOfWhatTheyKeptOnceLeft)
{
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    constexpr int count = 3'000;
    QList<CloneInstance> clones;
    for (int i = 0; i < count; ++i) {
        clones.append(cloneNamed(u"Clone %1"_s.arg(count - i)));
        clones.last().notes = u"Notes number %1, written out at some length as people do"_s.arg(i);
    }
    CloneStudioViewModel &studio = modelWith(clones);
    clones = {};
    studio.filteredPositions();
    studio.saveQueue().releaseIdleMemory().waitForFinished();
    const qint64 before = inUse();

    studio.setSearchQuery(u"clone 2"_s);
    EXPECT_EQ(studio.filteredPositions().size(), 1'111);
    const qint64 searching = inUse() - before;
    studio.setSearchQuery({});
    EXPECT_EQ(studio.filteredPositions().size(), count);
    EXPECT_TRUE(eventuallyWithEvents([&] { return inUse() - before < searching / 4; }))
        << "kept " << (inUse() - before) / 1024 << " KB of the search's " << searching / 1024 << " KB";

    const qint64 beforeOrder = inUse();
    studio.setSortOrder(CloneSortOrder::nameAscending);
    EXPECT_EQ(studio.filteredClones().constFirst().name, u"Clone 1"_s);
    const qint64 ordering = inUse() - beforeOrder;
    studio.setSortOrder(CloneSortOrder::smartFavorites);
    EXPECT_EQ(studio.filteredPositions().size(), count);
    // What stays is the name order's positions, kept to be shown again at once.
    EXPECT_TRUE(eventuallyWithEvents([&] { return inUse() - beforeOrder < ordering / 2; }))
        << "kept " << (inUse() - beforeOrder) / 1024 << " KB of the order's " << ordering / 1024 << " KB";

    studio.setSearchQuery(u"clone 2"_s);
    EXPECT_EQ(studio.filteredPositions().size(), 1'111);
    studio.setSortOrder(CloneSortOrder::nameAscending);
    EXPECT_EQ(studio.filteredClones().constFirst().name, u"Clone 2"_s);
}

// Two studios star clones, one every few milliseconds each, while the command line creates
// clones ten at a time: every star and every clone made is on disk at the end.
TEST_F(StudioSaves, TwoStudiosAndTheCommandLineWritingAtOnceLoseNothing)
{
    QList<CloneInstance> clones;
    for (int i = 0; i < 40; ++i)
        clones.append(cloneNamed(u"Clone %1"_s.arg(i)));
    CloneStudioViewModel &first = modelWith(clones);
    CloneStudioViewModel second(services());
    qsizetype next = 0;
    QTimer starring;
    QObject::connect(&starring, &QTimer::timeout, [&] {
        if (next < clones.size()) {
            (next % 2 ? second : first).toggleFavorite(clones.at(next));
            ++next;
        }
    });
    starring.start(3);
    QStringList made;
    for (int round = 0; round < 2; ++round) {
        QList<QStringList> creates;
        for (int i = 0; i < 10; ++i) {
            made.append(u"R%1 N%2"_s.arg(round).arg(i));
            creates.append({u"create"_s, app, u"--no-dock"_s, u"--json"_s, u"--name"_s, made.constLast()});
        }
        for (const auto &process : runAtOnce(creates))
            ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    ASSERT_TRUE(eventuallyWithEvents([&] { return next == clones.size(); }));
    starring.stop();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !first.hasPendingSaves() && !second.hasPendingSaves(); }));

    QList<CloneInstance> stored;
    ASSERT_NO_THROW(stored = storedStrictly());
    EXPECT_EQ(stored.size(), clones.size() + made.size());
    QStringList names;
    for (const CloneInstance &clone : stored) {
        names.append(clone.name);
        if (idsOf(clones).contains(clone.id)) {
            EXPECT_TRUE(clone.isFavorite) << clone.name.toStdString();
        }
    }
    for (const QString &name : std::as_const(made))
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

// A background save that cannot write the file (as on a full disk: here the file is over the
// process's file size limit) is said in an error toast; the change stays shown, and is saved
// with the next change once writing works again.
TEST_F(StudioSaves, ABackgroundSaveOnAFullDiskIsSaidAndTheChangeKept)
{
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({work});
    const qint64 size = QFileInfo(ParvelPaths::appSupportRoot() + u"/clones.json"_s).size();
    ASSERT_GT(size, 100);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit tight = before;
    tight.rlim_cur = rlim_t(size / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    studio.toggleFavorite(work);
    const bool told = eventuallyWithEvents([&] { return studio.toastIsError(); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_TRUE(told);
    ASSERT_TRUE(studio.toastMessage());
    EXPECT_TRUE(studio.toastMessage()->startsWith(u"Changes could not be saved: "_s)) << studio.toastMessage()->toStdString();
    EXPECT_TRUE(studio.clones().first().isFavorite);
    EXPECT_FALSE(storedStrictly().first().isFavorite);
    EXPECT_TRUE(studio.hasPendingSaves());

    ASSERT_TRUE(finishes(studio.launchClone(studio.clones().first())));
    ASSERT_TRUE(savesLand());
    const QList<CloneInstance> stored = storedStrictly();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().isFavorite);
    EXPECT_EQ(stored.first().launchCount, 1);
}
