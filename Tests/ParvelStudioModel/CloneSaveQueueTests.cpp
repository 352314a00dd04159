#include "StudioTesting.h"

#include "Platform/Files/FileLock.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class SaveQueue : public StudioTest {
protected:
    // The clone with `id` as clones.json holds it now.
    static std::optional<CloneInstance> storedClone(const QUuid &id)
    {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            if (clone.id == id)
                return clone;
        return std::nullopt;
    }
    // A change that adds `mark` to the notes of the clone with `id`.
    static StoreChange<QList<CloneInstance>> addingNote(const QUuid &id, const QString &mark)
    {
        return [id, mark](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                if (clone.id == id)
                    clone.notes += mark;
        };
    }
};

} // namespace

// While another writer holds clones.json, the queue's changes are shown at once and wait, and
// so does the save under way. Once the file is free, every change lands in the order made, and
// what waited for each runs once, after it is on disk.
TEST_F(SaveQueue, ChangesBehindAHeldFileLandInTheirOrderAndWhatWaitsRunsOnceTheyAreOnDisk)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({mail});
    CloneStudioViewModel &studio = makeModel();
    CloneSaveQueue &queue = studio.saveQueue();
    // Shared: a save that lands after a failed assertion still has it.
    const auto landed = std::make_shared<QStringList>();
    const auto landing = [&](const QString &mark) {
        return [landed, mark, id = mail.id] {
            // Only once the note is on disk.
            const std::optional<CloneInstance> stored = storedClone(id);
            landed->append(stored && stored->notes.contains(mark) ? mark : u"early "_s + mark);
        };
    };

    std::optional<Platform::FileLock> held;
    held.emplace(ParvelPaths::clonesManifestPath() + u".lock"_s);
    queue.changeClones(addingNote(mail.id, u"a"_s), landing(u"a"_s));
    queue.changeClones(addingNote(mail.id, u"b"_s), landing(u"b"_s));
    queue.changeClones(addingNote(mail.id, u"c"_s));
    EXPECT_EQ(studio.clones().first().notes, u"abc"_s);
    const StudioTask underWay = queue.savesUnderWayEnded();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(queue.hasPendingSaves());
    EXPECT_TRUE(queue.hasPendingCloneSaves());
    EXPECT_FALSE(underWay.isFinished());
    EXPECT_TRUE(landed->isEmpty());
    EXPECT_EQ(storedClone(mail.id)->notes, QString());

    held.reset();
    ASSERT_TRUE(finishes(underWay));
    ASSERT_TRUE(savesLand());
    EXPECT_FALSE(queue.hasPendingCloneSaves());
    EXPECT_EQ(storedClone(mail.id)->notes, u"abc"_s);
    EXPECT_EQ(*landed, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(studio.clones().first().notes, u"abc"_s);
}

// A change that cannot be saved is said once, stays shown and waiting, and what waits for it
// does not run; a retry that fails again with nothing new says nothing, a new change that fails
// is said again, and once the file can be written a resumed save lands them all.
TEST_F(SaveQueue, AFailedChangeIsToldOnceKeptAndLandsWithAResumedSave)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({mail});
    CloneStudioViewModel &studio = makeModel();
    CloneSaveQueue &queue = studio.saveQueue();
    const QString lock = ParvelPaths::clonesManifestPath() + u".lock"_s;
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock)); // no lock can be taken: no save
    const auto landed = std::make_shared<int>(0);

    queue.changeClones(addingNote(mail.id, u"a"_s), [landed] { ++*landed; });
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.toastIsError(); }));
    EXPECT_TRUE(studio.toastMessage()->startsWith(u"Changes could not be saved: "_s)) << studio.toastMessage()->toStdString();
    EXPECT_TRUE(queue.hasPendingCloneSaves());
    EXPECT_EQ(studio.clones().first().notes, u"a"_s);

    studio.setToastMessage(std::nullopt);
    studio.setToastIsError(false);
    queue.resumeFailedSaves();
    // Over once a look at the saves under way finds none.
    ASSERT_TRUE(eventuallyWithEvents([&] { return queue.savesUnderWayEnded().isFinished(); }));
    EXPECT_TRUE(queue.hasPendingCloneSaves());
    EXPECT_EQ(studio.toastMessage(), std::nullopt);
    EXPECT_EQ(*landed, 0);

    queue.changeClones(addingNote(mail.id, u"b"_s));
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.toastIsError(); }));
    EXPECT_EQ(storedClone(mail.id)->notes, QString());

    ASSERT_TRUE(QDir(lock).removeRecursively());
    queue.resumeFailedSaves();
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(storedClone(mail.id)->notes, u"ab"_s);
    EXPECT_EQ(*landed, 1);
    EXPECT_EQ(studio.clones().first().notes, u"ab"_s);
}
