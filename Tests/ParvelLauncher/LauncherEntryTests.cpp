/*
 * Runs the built launcher as a separate process to check how it ends when its configuration cannot
 * be used, and lists the shared libraries it is linked against. In the first test a table of bad
 * arguments goes through one helper, which hands back standard error as its result and the exit
 * code through a pointer. The second test searches the text that ldd prints, then looks for the
 * module files beside the binary.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Model/LauncherModuleFiles.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace LauncherTesting {

namespace {

// Runs the launcher to its end, which must come within ten seconds; its standard error.
QString runToEnd(const QStringList &arguments, int *exitCode)
{
    // The ASSERT macros work only in functions that return void, so failures here are recorded and
    // the caller still gets its text. A launcher that outlives the limit is killed when this
    // object goes out of scope.
    BackgroundProcess launcher(launcherPath(), arguments);
    EXPECT_TRUE(launcher.start());
    EXPECT_TRUE(launcher.waitForExit(10000)) << "still runs after ten seconds";
    EXPECT_FALSE(launcher.crashed());
    *exitCode = launcher.exitCode();
    return launcher.standardError();
}

} // namespace

TEST(LauncherEntry, WithoutAConfigurationItSaysSoAndEnds)
{
    TempHome home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    // Opening for writing creates the file, and the temporary closes it at the end of the
    // statement, which leaves it at zero bytes.
    QFile(home.filePath(QStringLiteral("empty.json"))).open(QIODevice::WriteOnly);
    QFile broken(home.filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Cut off after the comma, so the file has content but no complete JSON object.
    broken.write("{\"kind\": \"webApp\", ");
    broken.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("pipe.json"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), home.filePath(QStringLiteral("zero.json"))));

    const struct {
        QStringList arguments;
        const char *detail;
    } cases[] = {
        {{}, "no --config"},
        {{QStringLiteral("--config")}, "no --config"},
        {{QStringLiteral("--config"), home.filePath(QStringLiteral("absent.json"))}, "does not exist"},
        {{QStringLiteral("--config"), home.filePath(QStringLiteral("empty.json"))}, "is empty"},
        {{QStringLiteral("--config"), home.filePath(QStringLiteral("broken.json"))}, "is malformed"},
        // Never read: no wait for a writer, no endless bytes.
        {{QStringLiteral("--config"), home.filePath(QStringLiteral("pipe.json"))}, "is a named pipe"},
        {{QStringLiteral("--config"), home.filePath(QStringLiteral("zero.json"))}, "is a device"},
    };
    for (const auto &entry : cases) {
        int exitCode = 0;
        const QString error = runToEnd(entry.arguments, &exitCode);
        EXPECT_EQ(exitCode, 1) << entry.arguments.join(QLatin1Char(' ')).toStdString();
        // The detail tells the rows apart; the heading checked next is the same for each of them.
        EXPECT_TRUE(error.contains(QLatin1String(entry.detail))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Parvel Shortcut Configuration Missing"))) << error.toStdString();
    }
    EXPECT_FALSE(QDir(runtime).exists());
}

// Every start of an in-place clone pays for what the launcher maps: Qt Core and the system's
// own libraries; the bus, the window system, widgets and the network come with modules that
// lie beside it.
TEST(ProgramLibraries, TheLauncherStartsWithoutWidgetsTheNetworkTheBusOrTheWindowSystem)
{
    // ldd also lists what the linked libraries pull in themselves, so an unwanted library fails
    // the test even when it comes in indirectly.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {launcherPath()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    ASSERT_EQ(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core.so"))) << libraries.toStdString();
    // These are matched as parts of the text, so a name such as libQt6Gui is found whatever
    // version suffix follows it.
    for (const char *unwanted : {"libQt6Gui", "libQt6Widgets", "libQt6Network", "libQt6DBus", "libQt6Concurrent",
                                 "libdbus-1", "libgio-2.0", "libxcb", "libX11", "libsecret", "libzip", "libtesseract"})
        EXPECT_FALSE(libraries.contains(QLatin1String(unwanted))) << unwanted << " in\n" << libraries.toStdString();
    for (const char *module : LauncherModuleFiles::all)
        EXPECT_TRUE(QFileInfo(QFileInfo(launcherPath()).absolutePath() + u'/' + QLatin1String(module)).isFile()) << module;
}

} // namespace LauncherTesting
