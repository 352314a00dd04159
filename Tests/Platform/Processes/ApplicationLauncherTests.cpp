#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/Processes.h"
#include "Support/FixtureApps.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Ends a started application with everything it started (its session's process group).
struct Group {
    qint32 leader;
    ~Group() { ::kill(-leader, SIGKILL); }
};

QString standardStream(qint32 pid, int fd)
{
    return QFileInfo(u"/proc/%1/fd/%2"_s.arg(pid).arg(fd)).symLinkTarget();
}

} // namespace

TEST(ApplicationLauncher, StartsTheBundleDetachedWithArgumentsAndEnvironment)
{
    QTemporaryDir dir;
    const QString bundle = FixtureApps::make(dir.path(), FixtureApps::plain(u"Recorder"_s));
    qputenv("LAUNCHER_TEST_INHERITED", "kept");
    qputenv("LAUNCHER_TEST_OVERRIDDEN", "old");
    const qint32 pid = Platform::ApplicationLauncher::openAsNewInstance(
        bundle, {u"--flag"_s, u"two words"_s, QString()},
        {{u"LAUNCHER_TEST_OVERRIDDEN"_s, u"new"_s}, {u"LAUNCHER_TEST_ADDED"_s, u"yes"_s}});
    qunsetenv("LAUNCHER_TEST_INHERITED");
    qunsetenv("LAUNCHER_TEST_OVERRIDDEN");
    const Group group{pid};
    ASSERT_GT(pid, 1);
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle));
    ASSERT_EQ(launches.size(), 1);
    const FixtureApps::Launch &launch = launches.first();

    EXPECT_EQ(launch.pid, pid);
    EXPECT_EQ(launch.executable, bundle + u"/Contents/MacOS/Recorder"_s);
    EXPECT_EQ(launch.arguments, (QStringList{u"--flag"_s, u"two words"_s, QString()}));
    EXPECT_EQ(launch.environment.value(u"LAUNCHER_TEST_INHERITED"_s), u"kept"_s);
    EXPECT_EQ(launch.environment.value(u"LAUNCHER_TEST_OVERRIDDEN"_s), u"new"_s);
    EXPECT_EQ(launch.environment.value(u"LAUNCHER_TEST_ADDED"_s), u"yes"_s);
    EXPECT_EQ(launch.environment.value(u"HOME"_s), qEnvironmentVariable("HOME"));
    EXPECT_EQ(launch.workingDirectory, u"/"_s);
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(standardStream(pid, fd), u"/dev/null"_s) << fd;

    // Its own session, and not a child of the caller.
    EXPECT_EQ(::getsid(pid), pid);
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    ASSERT_TRUE(table.find(pid));
    EXPECT_NE(table.find(pid)->parentPID, qint32(getpid()));

    // A second open makes a second instance.
    const qint32 second = Platform::ApplicationLauncher::openAsNewInstance(bundle);
    const Group secondGroup{second};
    EXPECT_NE(second, pid);
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle), 2).size(), 2);
}

TEST(ApplicationLauncher, ReportsWhyABundleCannotBeStarted)
{
    enum class Break { noInfoPlist, noExecutable, notExecutable, noInterpreter };
    const struct {
        Break breakage;
        const char *reason;
    } cases[] = {
        {Break::noInfoPlist, "CFBundleExecutable"},
        {Break::noExecutable, "No such file or directory"},
        {Break::notExecutable, "Permission denied"},
        {Break::noInterpreter, "No such file or directory"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        FixtureApps::Recipe recipe = FixtureApps::plain(u"Broken"_s);
        recipe.infoPlist = c.breakage == Break::noInfoPlist ? FixtureApps::InfoPlist::missing : FixtureApps::InfoPlist::xml;
        recipe.withExecutable = c.breakage != Break::noExecutable;
        const QString bundle = FixtureApps::make(dir.path(), recipe);
        QFile executable(bundle + u"/Contents/MacOS/Broken"_s);
        if (c.breakage == Break::notExecutable)
            executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (c.breakage == Break::noInterpreter) {
            executable.open(QIODevice::WriteOnly | QIODevice::Truncate);
            executable.write("#!/nonexistent/shell\n");
            executable.close();
        }
        try {
            Platform::ApplicationLauncher::openAsNewInstance(bundle);
            ADD_FAILURE() << c.reason << ": started";
        } catch (const Platform::ApplicationLaunchError &error) {
            EXPECT_EQ(error.bundlePath(), bundle);
            EXPECT_TRUE(error.message().startsWith(u"The application at "_s + bundle)) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.what();
        }
        EXPECT_TRUE(FixtureApps::launches(FixtureApps::defaultRecordFolder(bundle)).isEmpty());
    }
    QTemporaryDir dir;
    EXPECT_THROW(Platform::ApplicationLauncher::openAsNewInstance(dir.filePath(u"Missing.app"_s)),
                 Platform::ApplicationLaunchError);
}
