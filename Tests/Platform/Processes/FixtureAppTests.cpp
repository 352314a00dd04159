// The fixture bundles that other suites start as stand-ins for installed applications.
#include "Platform/System/Bundle.h"
#include "Support/FixtureApps.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Starts the bundle's executable directly and compares the record it writes with what QProcess was
// given. The program must still be running after that, and must end with status 0 when asked to
// terminate.
TEST(FixtureApps, RecordsItsStartInsideItsBundleAndWaitsForTermination)
{
    QTemporaryDir dir;
    const QString app = FixtureApps::make(dir.path(), FixtureApps::electron(u"Chat"_s));
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(app);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier(), u"com.example.electron-fixture"_s);
    EXPECT_EQ(bundle->executablePath(), app + u"/Contents/MacOS/Chat"_s);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value would send the record to another folder, and the wait on the default one
    // below would find nothing.
    environment.remove(QString::fromLatin1(FixtureApps::recordFolderVariable));
    // The value holds an equals sign itself, so the record must be split at the first one:
    // FIXTURE_PROBE, then a=b.
    environment.insert(u"FIXTURE_PROBE"_s, u"a=b"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(bundle->executablePath(), {u"--one"_s, u"two words"_s});
    ASSERT_TRUE(process.waitForStarted());

    // waitForStarted() only tells that the program was started; its record appears some time
    // later.
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(app));
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].pid, process.processId());
    EXPECT_EQ(launches[0].executable, bundle->executablePath());
    EXPECT_EQ(launches[0].workingDirectory, dir.path());
    EXPECT_EQ(launches[0].arguments, (QStringList{u"--one"_s, u"two words"_s}));
    EXPECT_EQ(launches[0].environment.value(u"FIXTURE_PROBE"_s), u"a=b"_s);
    // The running program is found by its executable inside the bundle.
    EXPECT_EQ(QFileInfo(u"/proc/%1/exe"_s.arg(process.processId())).canonicalFilePath(), bundle->executablePath());

    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30'000));
    // terminate() sends SIGTERM. A program that died of the signal would count as CrashExit, so
    // this shows that the fixture handles it and exits by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(FixtureApps, CanExitAtOnceWithAChosenStatus)
{
    QTemporaryDir dir;
    const QString app = FixtureApps::make(dir.path(), FixtureApps::plain());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(FixtureApps::exitStatusVariable), u"3"_s);
    // Names a record folder outside the bundle, the counterpart of the default folder used in the
    // test above.
    environment.insert(QString::fromLatin1(FixtureApps::recordFolderVariable), dir.filePath(u"records"_s));
    process.setProcessEnvironment(environment);
    process.start(app + u"/Contents/MacOS/Plain Fixture"_s, {});
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitCode(), 3);
    // The process has already ended, so its record must be there now and is read without waiting.
    EXPECT_EQ(FixtureApps::launches(dir.filePath(u"records"_s)).size(), 1);
}
