// Folders the process may not read: every operation falls back or reports a clear error, and
// nothing outside the clone's folders changes. Each check runs in a child process as an
// unprivileged user (Support/Unprivileged.h) and reports through its exit status.
#include "../ModelTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "ParvelCore/Runtime/CacheCleaning.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/Files/FileError.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"
#include "Support/Unprivileged.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace FileTesting {
using namespace Qt::StringLiterals;
namespace Coordinator = CloneProcessCoordinator;

namespace {

const QUuid unreadableCloneID = QUuid::fromString(u"0DDBA11E-0000-4000-8000-00000000CAFE"_s);

// Every file a test needs has to be written before lock() is called. The checks then run in a
// child process, because root ignores permission bits and would read a locked folder anyway.
class UnreadableFolderTest : public ::testing::Test {
protected:
    // The system's own desktop entries stay out of the scan.
    UnreadableFolderTest() { qputenv("XDG_DATA_DIRS", home.filePath(u"share"_s).toUtf8()); }

    // Declared before root, which is built from it. It is also ready when the constructor body
    // runs, since members are initialised before that.
    TempHome home;
    QString root = home.filePath(u"ParvelData"_s);
    // Filled by lock() and read by TearDown(), so a test does not have to undo its locks itself.
    QStringList locked;

    // Hands the temporary home to the child's user and locks the given folders.
    void lock(const QStringList &folders)
    {
        // Comes before the chmod calls, while every folder can still be entered.
        Unprivileged::handOver(home.path());
        for (const QString &folder : folders) {
            // Mode 0 takes away listing, entering and writing alike. A failed ASSERT returns from
            // this helper only, so the test that called it carries on.
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0), 0) << folder.toStdString();
            locked.append(folder);
        }
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the temporary home can be entered
        // again when it is removed. A test may have unlocked a folder already; the second chmod
        // then changes nothing.
        for (const QString &folder : locked)
            chmod(QFile::encodeName(folder).constData(), 0700);
    }
};

// True only if the operation throws this very type. Any other exception is swallowed and gives
// false, as does no exception at all, so the child ends with a status of its own instead of dying
// from an uncaught exception.
template <class Error>
bool throws(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Error &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

TEST_F(UnreadableFolderTest, InspectionAndPlansFallBack)
{
    const QString apps = home.filePath(u"Apps"_s);
    const QString closed = FixtureApps::make(apps, FixtureApps::chromium(u"Closed"_s));
    const QString frameworksLocked = FixtureApps::make(apps, FixtureApps::chromium(u"Frameworks Locked"_s));
    const QString sandboxLocked = FixtureApps::make(apps, FixtureApps::sandboxed(u"Sandbox Locked"_s));
    const QString hiddenApps = home.filePath(u"Hidden Apps"_s);
    FixtureApps::make(hiddenApps, FixtureApps::plain(u"Unseen"_s));
    // The locks sit at different levels: the whole Contents of one bundle, a single folder inside
    // two others, and a folder of apps that should then be passed over.
    lock({closed + u"/Contents"_s, frameworksLocked + u"/Contents/Frameworks"_s,
          sandboxLocked + u"/Contents/Resources"_s, hiddenApps});

    // Each check has its own number, so a failing status tells which one it was; 0 means all of
    // them held.
    const int status = Unprivileged::run([&]() -> int {
        // The bundle itself can still be found, so an app is returned. Its name can come from the
        // folder, but the identifier stays empty because Info.plist lies under the locked
        // Contents.
        const std::optional<InstalledApp> app = AppCompatibilityDetector::inspectApp(closed);
        if (!app || app->name != u"Closed"_s || !app->bundleIdentifier.isEmpty() ||
            app->engine != DetectedAppEngine::nativeMacOS)
            return 1;
        // The fixture is built as a Chromium app, so the native answer is the fallback for a
        // Frameworks folder that cannot be looked into.
        if (AppCompatibilityDetector::inspectApp(frameworksLocked)->engine != DetectedAppEngine::nativeMacOS)
            return 2;
        // A sandboxed fixture is reported as not sandboxed once its Resources are locked: what
        // cannot be read is treated as absent.
        const InstalledApp sandbox = *AppCompatibilityDetector::inspectApp(sandboxLocked);
        if (sandbox.isSandboxed || sandbox.engine != DetectedAppEngine::nativeMacOS)
            return 3;
        // The three are Closed, Frameworks Locked and Sandbox Locked. The unreadable folder is
        // listed first, so this also shows that it does not end the scan of the next one.
        const QList<InstalledApp> scanned = AppCompatibilityDetector::scanInstalledApps({hiddenApps, apps}, false);
        if (scanned.size() != 3)
            return 4;
        CloneLaunchConfig config;
        config.targetAppPath = closed;
        config.profileDirectoryPath = root + u"/Closed"_s;
        try {
            Coordinator::buildLaunchPlan(config, {});
            // Reached only if a plan was built, which must not happen as the executable cannot be
            // found. The error names just the bundle, Closed.app, not its full path.
            return 5;
        } catch (const ParvelError &error) {
            if (error != ParvelError::targetExecutableNotFound(u"Closed.app"_s))
                return 6;
        }
        // The preview takes the same config but does not throw; it falls back to the plain path of
        // the app.
        return Coordinator::shellPreviewCommand(config, VantoLanguage::en) == closed ? 0 : 7;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(UnreadableFolderTest, EraseStopsWithAnErrorAndLeavesTheOutsideAlone)
{
    const QString outside = home.filePath(u"Documents"_s);
    writeFile(outside + u"/thesis.txt"_s, "years of work");
    const QString profile = root + u"/Work"_s;
    writeFile(profile + u"/Locked/secret"_s, "x");
    writeFile(profile + u"/.parvel-profile"_s, Json::formatUuid(unreadableCloneID).toUtf8());
    // This link gives the erase a way out of the profile, so the check on thesis.txt below means
    // something.
    makeLink(outside, profile + u"/Documents"_s);
    lock({profile + u"/Locked"_s});

    const int status = Unprivileged::run([&] {
        // The marker matches, so the erase is permitted and starts. The error is therefore a
        // FileError from the file system and not the ParvelError of a refusal.
        return throws<Platform::FileError>([&] { Coordinator::safelyEraseProfileData(profile, root, unreadableCloneID, false); }) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(outside + u"/thesis.txt"_s), "years of work");
    // Unlocked here because the file inside is read next, before TearDown() would do it.
    chmod(QFile::encodeName(profile + u"/Locked"_s).constData(), 0700);
    EXPECT_EQ(readFile(profile + u"/Locked/secret"_s), "x");
}

TEST_F(UnreadableFolderTest, CacheCleaningSkipsWhatItCannotMeasureAndReportsWhatItCannotEmpty)
{
    const QString profile = root + u"/Browser"_s;
    writeFile(profile + u"/user-data/Cache/locked/entry"_s, "x");
    writeFile(profile + u"/user-data/GPUCache/entry"_s, "gpu");
    // Any UUID will do, as the call below passes no expected clone.
    writeFile(profile + u"/.parvel-profile"_s, "11111111-2222-4333-8444-555555555555");
    writeFile(profile + u"/user-data/GPUCache/locked/entry"_s, "x");
    // The depth of the lock makes the difference: Cache is closed itself, whereas GPUCache can be
    // opened and only a folder within it is closed.
    lock({profile + u"/user-data/Cache"_s, profile + u"/user-data/GPUCache/locked"_s});

    const int status = Unprivileged::run([&] {
        // Cache cannot be measured, so it is skipped; GPUCache can, but not wholly emptied.
        try {
            Coordinator::cleanDisposableCaches(profile, root, std::nullopt);
            return 1;
        } catch (const Platform::FileError &error) {
            // The error must name the inner folder that could not be emptied, not GPUCache and not
            // the skipped Cache.
            return error.path() == profile + u"/user-data/GPUCache/locked"_s ? 0 : 2;
        }
    });
    EXPECT_EQ(status, 0);
}

// A profile move is whole or undone: an entry that cannot move (a folder its user may not
// enter, on its way to another place) puts back what moved before it, and the error says so.
TEST_F(UnreadableFolderTest, AProfileMoveThatCannotFinishPutsBackWhatItMoved)
{
    CloneInstance clone;
    clone.id = unreadableCloneID;
    clone.profileDirectoryPath = root + u"/Work"_s;
    writeFile(clone.profileDirectoryPath + u"/.parvel-profile"_s, Json::formatUuid(clone.id).toUtf8());
    // In name order a-first comes before z-last, so one entry has already moved when the locked
    // one fails and there is something to put back.
    writeFile(clone.profileDirectoryPath + u"/a-first/Cookies"_s, "cookies");
    writeFile(clone.profileDirectoryPath + u"/z-last/History"_s, "history");
    const QString target = home.filePath(u"Moved"_s);
    lock({clone.profileDirectoryPath + u"/z-last"_s});

    const int status = Unprivileged::run([&] {
        try {
            CloneBundleBuilder::relocateProfileData(clone, target, true, home.filePath(u"Thumbnails"_s));
            return 1;
        } catch (const ParvelError &error) {
            // The payload is the original profile folder, the place where the data can be found
            // again after the failure.
            if (error.kind() != ParvelError::Kind::profileMoveUndone || error.payload() != clone.profileDirectoryPath)
                return 2;
            // Only the beginning and the end of the message are compared; the reason between the
            // brackets comes from the failed operation and is left open.
            const QString text = error.localizedDescription(VantoLanguage::en);
            return text.startsWith(u"Moving the profile failed ("_s) &&
                           text.endsWith(u"); everything already moved was put back in "_s + clone.profileDirectoryPath + u'.')
                       ? 0
                       : 3;
        }
    });
    EXPECT_EQ(status, 0);
    // Must come before History is read, since the folder was still locked during the attempted
    // move.
    chmod(QFile::encodeName(clone.profileDirectoryPath + u"/z-last"_s).constData(), 0700);
    EXPECT_EQ(readFile(clone.profileDirectoryPath + u"/a-first/Cookies"_s), "cookies");
    EXPECT_EQ(readFile(clone.profileDirectoryPath + u"/z-last/History"_s), "history");
    // The target did not exist beforehand, so undoing the move includes removing it; an empty
    // folder left there would fail this.
    EXPECT_FALSE(existsNoFollow(target));
}

// A profile folder that cannot be listed is said to be unreadable, not measured as empty; one
// on a mount that is gone is simply not there.
TEST_F(UnreadableFolderTest, AProfileThatCannotBeListedIsMeasuredAsUnreadable)
{
    // All three records share one ID and differ only in their path, so the differing results come
    // from the state of the folder alone.
    const auto profileAt = [&](const QString &path) {
        CloneInstance clone;
        clone.id = unreadableCloneID;
        clone.profileDirectoryPath = path;
        return clone;
    };
    const CloneInstance readable = profileAt(root + u"/Readable"_s);
    const CloneInstance locked = profileAt(root + u"/Locked"_s);
    // Neither this folder nor its parents are ever created, which is how a path on a vanished
    // mount looks.
    const CloneInstance unmounted = profileAt(home.filePath(u"media/gone/Profile"_s));
    for (const CloneInstance &clone : {readable, locked}) {
        writeFile(clone.profileDirectoryPath + u"/.parvel-profile"_s, Json::formatUuid(clone.id).toUtf8());
        writeFile(clone.profileDirectoryPath + u"/Cookies"_s, "cookies");
    }
    lock({locked.profileDirectoryPath});

    const int status = Unprivileged::run([&] {
        const Coordinator::StorageBreakdown open = Coordinator::calculateStorageBreakdown(readable);
        // The two files are the marker and Cookies.
        if (!open.profileExists || open.profileUnreadable || open.profileFileCount != 2)
            return 1;
        const Coordinator::StorageBreakdown closed = Coordinator::calculateStorageBreakdown(locked);
        // The marker in the locked folder cannot be read either. The result must still be flagged
        // as unreadable, because 0 bytes alone would look like an empty profile.
        if (!closed.profileExists || !closed.profileUnreadable || closed.profileDataBytes != 0)
            return 2;
        const Coordinator::StorageBreakdown gone = Coordinator::calculateStorageBreakdown(unmounted);
        return !gone.profileExists && !gone.profileUnreadable ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(UnreadableFolderTest, ProfileCopyStopsWithAnErrorAndNoMarker)
{
    const QString source = root + u"/Source"_s;
    const QString destination = root + u"/Copy"_s;
    writeFile(source + u"/Locked/entry"_s, "x");
    writeFile(source + u"/file"_s, "y");
    // Made in advance, so that it is handed over to the child's user with the rest, and so that
    // the missing marker below is not merely due to a missing folder.
    makeFolder(destination);
    lock({source + u"/Locked"_s});

    const int status = Unprivileged::run([&] {
        // Measuring tolerates what copying does not: the 1 byte is that of file, and the entry in
        // Locked is passed over without an error.
        if (Coordinator::calculateProfileSizeBytes(source) != 1)
            return 1;
        return throws<Platform::FileError>([&] { Coordinator::copyProfileDataSafely(source, destination, unreadableCloneID); }) ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    // The marker is what makes a folder count as the clone's profile, so a copy that broke off
    // must not leave one behind.
    EXPECT_FALSE(existsNoFollow(destination + u"/.parvel-profile"_s));
}

} // namespace FileTesting
