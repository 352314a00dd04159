/*
 * Checks where the kit's resource bundle is looked for, in which order, and what happens when it
 * is missing. The search is tested directly on folder lists, then through a probe program running
 * from a fixture bundle, and last through the shared lookup from several threads. Tests that count
 * warnings reset the counter and swap in countWarnings, then restore the previous handler before
 * checking results.
 */
#include "KitProbe.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Bundle/VantoKitResourceBundle.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString kMissingMessage = QStringLiteral("unable to find bundle named VantoKit_VantoKit");

// Atomic because the shared-lookup test may raise warnings from several threads.
std::atomic<int> warnings{0};
QString lastWarning;

// Counts warnings only; messages of other types are swallowed while this handler is installed.
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg) {
        lastWarning = message;
        ++warnings;
    }
}

// An empty folder with the right name is enough for the lookup to find; missing parent folders are
// created as well.
QString makeKitBundle(const QString &folder)
{
    const QString path = folder + QStringLiteral("/VantoKit_VantoKit.bundle");
    QDir().mkpath(path);
    return path;
}

} // namespace

TEST(KitResourceBundle, TakesTheFirstCandidateThatHoldsIt)
{
    TempHome home;
    const QString mainResources = home.filePath(QStringLiteral("Main.app/Contents/Resources"));
    const QString codeResources = home.filePath(QStringLiteral("Code/Resources"));
    const QString mainFolder = home.filePath(QStringLiteral("Main.app"));
    QDir().mkpath(mainResources);
    const QString inMainFolder = makeKitBundle(mainFolder);
    const QString inCode = makeKitBundle(codeResources);
    // The main folder comes last although it encloses the first candidate, so a bundle lying
    // directly in it must not be taken for one in its resources.
    const QStringList candidates{mainResources, codeResources, mainFolder};

    // The code bundle's copy wins over the main bundle's own folder ...
    EXPECT_EQ(VantoKitResourceBundle::find(candidates)->path(), inCode);
    // ... and the main bundle's resources win over both.
    const QString inMain = makeKitBundle(mainResources);
    EXPECT_EQ(VantoKitResourceBundle::find(candidates)->path(), inMain);
    // Only the main bundle's own folder holds it: that one is used.
    QDir(inMain).removeRecursively();
    // Both better candidates have to go, since either one would hide the copy in the main folder.
    QDir(inCode).removeRecursively();
    EXPECT_EQ(VantoKitResourceBundle::find(candidates)->path(), inMainFolder);
}

TEST(KitResourceBundle, MissingBundleIsReportedAndGivesNothing)
{
    TempHome home;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    // A candidate that does not exist, an empty one, and one without the bundle.
    const auto bundle = VantoKitResourceBundle::find({home.filePath(QStringLiteral("nowhere")), QString(), home.path()});
    qInstallMessageHandler(previous);
    EXPECT_FALSE(bundle);
    // One warning for the whole search, not one for each of the three candidates.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(lastWarning, kMissingMessage);
}

TEST(KitResourceBundle, CandidatesAreMainResourcesCodeResourcesThenMainFolder)
{
    TempHome home;
    QDir().mkpath(home.filePath(QStringLiteral("A.app/Contents/Resources")));
    QDir().mkpath(home.filePath(QStringLiteral("B.app/Contents/Resources")));
    const auto a = Platform::Bundle::open(home.filePath(QStringLiteral("A.app")));
    const auto b = Platform::Bundle::open(home.filePath(QStringLiteral("B.app")));
    EXPECT_EQ(VantoKitResourceBundle::candidateFolders(*a, *b),
              QStringList({a->resourcesPath(), b->resourcesPath(), a->path()}));
}

TEST(KitResourceBundle, TheRunningProgramFindsItInItsBundle)
{
    TempHome home;
    // The probe runs as a separate process because the lookup depends on which bundle the running
    // executable sits in, and the test program itself is not in this one.
    const QString probe = KitProbe::installInBundle(home.path(), QStringLiteral("Probe"), QStringLiteral("probe"), {});
    ASSERT_FALSE(probe.isEmpty());
    const QString app = home.filePath(QStringLiteral("Probe.app"));

    QString errors;
    EXPECT_EQ(KitProbe::run(probe, {QStringLiteral("resource-bundle")}, &errors), QStringLiteral("none"));
    EXPECT_TRUE(errors.contains(kMissingMessage)) << errors.toStdString();

    const QString inOwnFolder = makeKitBundle(app);
    // Each run replaces the text in errors, so the message from the earlier run cannot linger
    // here.
    EXPECT_EQ(KitProbe::run(probe, {QStringLiteral("resource-bundle")}, &errors), inOwnFolder);
    EXPECT_FALSE(errors.contains(kMissingMessage));

    // The copy in the application's own folder is still there, so this also shows that
    // Contents/Resources is preferred.
    const QString inResources = makeKitBundle(app + QStringLiteral("/Contents/Resources"));
    EXPECT_EQ(KitProbe::run(probe, {QStringLiteral("resource-bundle")}), inResources);
}

TEST(KitResourceBundle, SharedLookupRunsOncePerProcess)
{
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    // Sized up front so that each thread writes to its own element and no reallocation moves the
    // slots. The threads must be joined before the results are read.
    std::vector<const std::optional<Platform::Bundle> *> seen(8);
    std::vector<std::thread> threads;
    for (auto &slot : seen)
        threads.emplace_back([&slot] { slot = &VantoKitResourceBundle::shared(); });
    for (auto &thread : threads)
        thread.join();
    const auto *again = &VantoKitResourceBundle::shared();
    qInstallMessageHandler(previous);
    // Equal addresses show that all callers got the same stored object, not merely equal results;
    // this holds for an empty result too.
    for (const auto *result : seen)
        EXPECT_EQ(result, again);
    // One report at most, however many asked, when the bundle is missing.
    EXPECT_LE(warnings, 1);
}
