/*
 * Starts real shell scripts through openAsNewInstance and checks what the started process saw.
 * makeBundle writes a bundle into a temporary folder, and the script in it leaves its findings in
 * files named after its process identifier. The test waits for the marker written last before it
 * reads the others. Since the script loops for good, a Group must own each identifier so that the
 * process ends with the test. A table of bundles with one defect each then checks the error thrown
 * in place of an identifier.
 */
#include "Platform/ApplicationLauncher.h"
#include "Platform/Processes.h"
#include "Platform/PropertyList.h"
#include "Support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Records its arguments, environment, standard input and working folder beside itself, named
// after its process identifier, then waits to be ended.
const QByteArray kRecordingScript = R"(#!/bin/sh
out="$0.$$"
printf '%s\n' "$@" > "$out.args"
env > "$out.env"
readlink /proc/$$/fd/0 > "$out.stdin"
pwd > "$out.cwd"
touch "$out.done"
while :; do sleep 1; done
)";

QString makeBundle(const QString &folder, const QVariantMap &info, const QByteArray &script)
{
    const QString bundle = folder + QStringLiteral("/Recorder.app");
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    Platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info);
    // A null script leaves the bundle without its program, while the folders and Info.plist are
    // still made. That is the "executable missing" case below.
    if (!script.isNull()) {
        QFile file(bundle + QStringLiteral("/Contents/MacOS/recorder"));
        file.open(QIODevice::WriteOnly);
        file.write(script);
        // The file closes at the end of this block, before any launch. Linux refuses to execute a
        // file that is still open for writing.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return bundle;
}

QVariantMap recorderInfo()
{
    return {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.recorder")},
            {QStringLiteral("CFBundleExecutable"), QStringLiteral("recorder")}};
}

// A file that cannot be opened reads as empty text, so it shows up as a failed comparison in the
// caller.
QString readText(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Ends a started application with everything it started (its session's process group).
struct Group {
    qint32 leader;
    // A negative number addresses the whole process group. Killing the shell alone would leave its
    // current sleep behind. This relies on the leader heading its own group, which a session
    // leader does.
    ~Group() { ::kill(-leader, SIGKILL); }
};

} // namespace

TEST(ApplicationLauncher, StartsTheBundleDetachedWithArgumentsAndEnvironment)
{
    QTemporaryDir dir;
    const QString bundle = makeBundle(dir.path(), recorderInfo(), kRecordingScript);
    qputenv("LAUNCHER_TEST_INHERITED", "kept");
    qputenv("LAUNCHER_TEST_OVERRIDDEN", "old");
    const qint32 pid = Platform::ApplicationLauncher::openAsNewInstance(
        bundle, {QStringLiteral("--flag"), QStringLiteral("two words"), QString()},
        {{QStringLiteral("LAUNCHER_TEST_OVERRIDDEN"), QStringLiteral("new")}, {QStringLiteral("LAUNCHER_TEST_ADDED"), QStringLiteral("yes")}});
    // The child received its copy of the environment when it was started, so the variables can go
    // before the script has run.
    qunsetenv("LAUNCHER_TEST_INHERITED");
    qunsetenv("LAUNCHER_TEST_OVERRIDDEN");
    // Made before the first assertion, because a failing ASSERT returns at once and the process
    // must still be ended then.
    const Group group{pid};
    ASSERT_GT(pid, 1);
    // The script builds the same path from $0 and $$, so process 4242 writes recorder.4242.args
    // beside the program.
    const QString out = bundle + QStringLiteral("/Contents/MacOS/recorder.%1").arg(pid);
    ASSERT_TRUE(eventually([&] { return QFile::exists(out + QStringLiteral(".done")); }));

    // printf repeats its format for each argument: the space does not split the second one, and
    // the empty third one still gives a line of its own, hence the two line breaks at the end.
    EXPECT_EQ(readText(out + QStringLiteral(".args")), QStringLiteral("--flag\ntwo words\n\n"));
    const QStringList environment = readText(out + QStringLiteral(".env")).split(QLatin1Char('\n'));
    EXPECT_TRUE(environment.contains(QStringLiteral("LAUNCHER_TEST_INHERITED=kept")));
    EXPECT_TRUE(environment.contains(QStringLiteral("LAUNCHER_TEST_OVERRIDDEN=new")));
    EXPECT_TRUE(environment.contains(QStringLiteral("LAUNCHER_TEST_ADDED=yes")));
    EXPECT_EQ(readText(out + QStringLiteral(".stdin")), QStringLiteral("/dev/null\n"));
    EXPECT_EQ(readText(out + QStringLiteral(".cwd")), QStringLiteral("/\n"));

    // Its own session, and not a child of the caller.
    EXPECT_EQ(::getsid(pid), pid);
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    // Guards the dereference on the next line, should the process be absent from the snapshot.
    ASSERT_TRUE(table.find(pid));
    EXPECT_NE(table.find(pid)->parentPID, qint32(getpid()));

    // A second open makes a second instance.
    const qint32 second = Platform::ApplicationLauncher::openAsNewInstance(bundle);
    const Group secondGroup{second};
    // The first instance is still looping, so its identifier cannot have been reused for the
    // second.
    EXPECT_NE(second, pid);
    EXPECT_TRUE(eventually([&] { return QFile::exists(bundle + QStringLiteral("/Contents/MacOS/recorder.%1.done").arg(second)); }));
}

TEST(ApplicationLauncher, ReportsWhyABundleCannotBeStarted)
{
    // Each row spoils one thing and leaves the rest valid; reason is a part of the message that
    // must come through. With a missing interpreter the script itself exists, yet the system
    // reports the same error as for a missing program.
    const struct {
        const char *name;
        QVariantMap info;
        QByteArray script;
        bool executable;
        const char *reason;
    } cases[] = {
        {"no executable named", {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("x")}}, kRecordingScript, true, "CFBundleExecutable"},
        {"executable missing", recorderInfo(), QByteArray(), true, "No such file or directory"},
        {"not executable", recorderInfo(), kRecordingScript, false, "Permission denied"},
        {"interpreter missing", recorderInfo(), "#!/nonexistent/shell\n", true, "No such file or directory"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString bundle = makeBundle(dir.path(), c.info, c.script);
        // makeBundle sets the execute permission, so it is taken away again here.
        if (!c.executable)
            QFile::setPermissions(bundle + QStringLiteral("/Contents/MacOS/recorder"), QFile::ReadOwner | QFile::WriteOwner);
        try {
            Platform::ApplicationLauncher::openAsNewInstance(bundle);
            ADD_FAILURE() << c.name << ": started";
        } catch (const Platform::ApplicationLaunchError &error) {
            EXPECT_EQ(error.bundlePath(), bundle) << c.name;
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("The application at ") + bundle)) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.what();
        }
    }
    QTemporaryDir dir;
    EXPECT_THROW(Platform::ApplicationLauncher::openAsNewInstance(dir.filePath(QStringLiteral("Missing.app"))),
                 Platform::ApplicationLaunchError);
}
