#include "EndToEndTesting.h"

#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/LocalHttpServer.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;
namespace EndToEnd {

namespace {


QString commandLineOf(qint32 pid)
{
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).trimmed() : QString();
}

QString workingFolderOf(qint32 pid) { return QFileInfo(u"/proc/%1/cwd"_s.arg(pid)).symLinkTarget(); }

QString programOf(qint32 pid)
{
    return QFileInfo(QFileInfo(u"/proc/%1/exe"_s.arg(pid)).symLinkTarget()).fileName();
}

// Every live process of the clone: those of this user that carry its identity in their
// environment, name its profile folder on their command line or work in it, and whatever they
// started. Chromium writes its process title over the block its environment came in, so its
// processes show the identity no longer; a profile switch on the command line or the clone's
// own home as the working folder (a bundle clone's browser has no switch) still tells it.
QList<qint32> processesOf(const CloneInstance &clone, const Platform::ProcessTable &table)
{
    const QHash<qint32, QByteArray> marked = table.environmentValues("PARVEL_ID");
    const QString profile = clone.profileDirectoryPath + u'/';
    QList<qint32> pids;
    for (const Platform::ProcessInfo &info : table.processes())
        if (info.userID == ::getuid() && info.pid != ::getpid() &&
            (QUuid(QString::fromLatin1(marked.value(info.pid))) == clone.id || commandLineOf(info.pid).contains(profile) ||
             (workingFolderOf(info.pid) + u'/').startsWith(profile)))
            pids.append(info.pid);
    for (qsizetype next = 0; next < pids.size(); ++next)
        for (const qint32 child : table.children(pids.at(next)))
            if (!pids.contains(child))
                pids.append(child);
    pids.removeIf([](qint32 pid) { return !Platform::isProcessAlive(pid); });
    return pids;
}

QList<qint32> processesOf(const CloneInstance &clone)
{
    return processesOf(clone, Platform::ProcessTable::snapshot());
}

// The browsers themselves: the clone's processes of the browser's own program that no other
// of them started (its helpers, such as a crash handler, run other programs).
QList<qint32> browsersOf(const CloneInstance &clone)
{
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QList<qint32> all = processesOf(clone, table);
    QList<qint32> roots;
    for (const qint32 pid : all) {
        const QString program = programOf(pid);
        const Platform::ProcessInfo *info = table.find(pid);
        if (info && !all.contains(info->parentPID) && (program == u"chromium"_s || program == u"firefox-esr"_s))
            roots.append(pid);
    }
    return roots;
}

// What a failed wait is told with: each process of the clone (parent, program, command), its
// record and what its start said.
std::string describe(const CloneInstance &clone)
{
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    QString text;
    for (const qint32 pid : processesOf(clone, table)) {
        const Platform::ProcessInfo *info = table.find(pid);
        text += u"%1 (parent %2) %3: %4\n"_s.arg(pid).arg(info ? info->parentPID : 0).arg(programOf(pid), commandLineOf(pid).left(200));
    }
    const QString runtime = ParvelPaths::runtimeRoot();
    return (text + u"record: "_s + QString::fromUtf8(FileTesting::readFile(ParvelPaths::runtimeFile(clone.id, runtime))) +
            u"\nit said:\n"_s + QString::fromUtf8(FileTesting::readFile(ParvelPaths::launchLogFile(clone.id, runtime))))
        .toStdString();
}

// Two clones of a desktop entry, named by its id as a user would, in the given appearance.
QList<CloneInstance> createTwo(const QString &entryID, const QString &name, const QString &appearance)
{
    const VantoProcessResult created = cli({u"create"_s, entryID, u"--name"_s, name, u"--count"_s, u"2"_s, u"--no-dock"_s,
                                            u"--appearance"_s, appearance, u"--json"_s});
    EXPECT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    QList<CloneInstance> clones;
    for (const QJsonValue &clone : jsonOf(created).value(u"created"_s).toArray())
        clones.append(CloneInstance::fromJson(Json::Reader::of(clone)));
    return clones;
}

// Stops the clone the way a user does until it says it stopped (a browser may take longer to
// end than a stop waits): each "Stopped" must find nothing of the clone running, each "still
// running" something. A browser asked by an earlier stop may end between two stops, and the
// next then finds it not running.
void stopUntilStopped(const CloneInstance &clone)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const VantoProcessResult stopped = cli({u"stop"_s, Json::formatUuid(clone.id)});
        if (stopped.exitCode == 0) {
            const QString endedMeanwhile = clone.name + u" was not running\n"_s;
            if (attempt == 0 || stopped.stdoutString() != endedMeanwhile) {
                EXPECT_EQ(stopped.stdoutString(), u"Stopped "_s + clone.name + u"\n"_s) << "at stop " << attempt + 1;
            }
            EXPECT_TRUE(processesOf(clone).isEmpty()) << describe(clone);
            return;
        }
        EXPECT_EQ(stopped.exitCode, 3) << stopped.stderrString().toStdString();
        EXPECT_TRUE(stopped.stdoutString().startsWith(clone.name + u" was asked to quit and is still running;"_s));
    }
    ADD_FAILURE() << "never stopped: " << describe(clone);
}

// The installed browsers under a private X server, in a home of their own; whatever a failed
// step left running goes with the test (while the home is still this one).
class RealBrowsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *entry : {"/usr/share/applications/chromium.desktop", "/usr/share/applications/firefox-esr.desktop"})
            if (!QFileInfo::exists(QString::fromLatin1(entry)))
                GTEST_SKIP() << entry << " is not installed (scripts/setup installs it)";
        // The machine's applications folder and only it: the browsers are named by their ids.
        qputenv("XDG_DATA_DIRS", "/usr/share");
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        xserver.emplace();
        ASSERT_FALSE(xserver->display().isEmpty());
        xserver->makeCurrent();
    }
    void TearDown() override
    {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s});
    }

    TempHome home;
    std::optional<PrivateXServer> xserver;
};

} // namespace

// Each installed browser inside an application bundle whose program is a shell script that
// execs the system's own launcher script (Debian's /usr/bin/chromium is one more): the
// browser writes over its environment and its title, yet the clone's record, its profile on
// the browser's command line and the session the launch began find every process of it, so
// list shows it running and stop says it stopped only once none runs.
TEST_F(RealBrowsers, WrappedInAScriptBundleTheyAreFoundAndStoppedWhole)
{
    struct Browser {
        QString program;
        FixtureApps::Recipe recipe;
        // Chromium writes its Local State, Firefox notes when it has restored its session.
        std::function<bool(const QString &profile)> started;
    };
    const QList<Browser> browsers{
        {u"/usr/bin/chromium"_s, FixtureApps::chromium(u"Wrapped Chromium"_s),
         [](const QString &profile) { return QFile::exists(profile + u"/user-data/Local State"_s); }},
        {u"/usr/bin/firefox-esr"_s, FixtureApps::gecko(u"Wrapped Firefox"_s),
         [](const QString &profile) {
             return FileTesting::readFile(profile + u"/gecko-profile/sessionCheckpoints.json"_s).contains("sessionstore-windows-restored");
         }},
    };
    for (const Browser &browser : browsers) {
        SCOPED_TRACE(browser.recipe.name.toStdString());
        const QString app = FixtureApps::make(home.path(), browser.recipe);
        const QString script = app + u"/Contents/MacOS/"_s + browser.recipe.name;
        // Chromium's sandbox does not run as root.
        const QString extra = ::geteuid() == 0 && browser.program.endsWith(u"chromium"_s) ? u" --no-sandbox"_s : QString();
        FileTesting::writeFile(script, (u"#!/bin/sh\nexec "_s + browser.program + extra + u" \"$@\"\n"_s).toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const VantoProcessResult created =
            cli({u"create"_s, app, u"--name"_s, browser.recipe.name, u"--no-dock"_s, u"--json"_s});
        ASSERT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
        const CloneInstance clone =
            CloneInstance::fromJson(Json::Reader::of(jsonOf(created).value(u"created"_s).toArray().first()));

        const VantoProcessResult launched = cli({u"launch"_s, Json::formatUuid(clone.id)});
        ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
        ASSERT_TRUE(within(std::chrono::seconds(90), [&] {
            return browser.started(clone.profileDirectoryPath) && processesOf(clone).size() >= 2;
        })) << describe(clone);
        QThread::sleep(2); // its helpers up
        const QJsonArray rows = jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows.first().toObject().value(u"isRunning"_s).toBool()) << describe(clone);
        EXPECT_TRUE(processesOf(clone).contains(qint32(rows.first().toObject().value(u"pid"_s).toInteger())));

        stopUntilStopped(clone);
        EXPECT_FALSE(jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray().first().toObject().value(u"isRunning"_s).toBool());
        ASSERT_EQ(cli({u"delete"_s, Json::formatUuid(clone.id)}).exitCode, 0);
    }
}

// chromium as a "Copy-on-Write Bundle Clone", made as the wizard makes it: it starts, and
// keeps its profile in the clone's own home (the strategy gives it no profile switch).
TEST_F(RealBrowsers, ABundleCloneOfChromiumStartsInItsOwnHome)
{
    const QStringList sandbox = ::geteuid() == 0 ? QStringList{u"--no-sandbox"_s} : QStringList();
    const CloneInstance clone = createAsTheWizardDoes(u"/usr/share/applications/chromium.desktop"_s, u"Chromium Copy"_s,
                                                      IsolationStrategy::apfsBundleClone, sandbox);
    const VantoProcessResult launched = cli({u"launch"_s, Json::formatUuid(clone.id)});
    ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
    EXPECT_EQ(launched.stdoutString(), u"Launched Chromium Copy with isolated profile.\n"_s);
    const QString ownHome = clone.profileDirectoryPath + u"/Home"_s;
    ASSERT_TRUE(within(std::chrono::seconds(90), [&] {
        return QFile::exists(ownHome + u"/.config/chromium/Local State"_s) && !browsersOf(clone).isEmpty();
    })) << describe(clone);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u".config/chromium"_s)));
    EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool()) << describe(clone);
    EXPECT_EQ(cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s}).exitCode, 0);
    EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return processesOf(clone).isEmpty(); })) << describe(clone);
}

// The installed chromium and firefox-esr, cloned from their desktop entries, two clones of
// each, all four running at once under a private X server.
TEST_F(RealBrowsers, TwoClonesOfEachRunApartAndQuitPolitely)
{
    const QList<CloneInstance> chromiums = createTwo(u"chromium.desktop"_s, u"A"_s, u"dark"_s);
    const QList<CloneInstance> firefoxes = createTwo(u"firefox-esr.desktop"_s, u"B"_s, u"light"_s);
    ASSERT_EQ(chromiums.size(), 2);
    ASSERT_EQ(firefoxes.size(), 2);
    if (::geteuid() == 0) {
        // Chromium's sandbox does not run as root: the clones say so through their own arguments.
        ParvelStore(ParvelPaths::appSupportRoot()).updateClones([](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                if (clone.strategy == IsolationStrategy::chromiumProfile)
                    clone.customArguments = {u"--no-sandbox"_s};
        }, VantoLanguage::en);
        for (const CloneInstance &clone : chromiums)
            ASSERT_EQ(cli({u"rebuild"_s, Json::formatUuid(clone.id)}).exitCode, 0);
    }
    const QList<CloneInstance> all = chromiums + firefoxes;
    for (const CloneInstance &clone : chromiums) {
        EXPECT_EQ(clone.strategy, IsolationStrategy::chromiumProfile);
        EXPECT_EQ(clone.sourceAppPath, u"/usr/share/applications/chromium.desktop"_s);
    }
    for (const CloneInstance &clone : firefoxes) {
        EXPECT_EQ(clone.strategy, IsolationStrategy::geckoProfile);
        EXPECT_EQ(clone.sourceAppPath, u"/usr/share/applications/firefox-esr.desktop"_s);
    }

    for (const CloneInstance &clone : all) {
        const VantoProcessResult launched = cli({u"launch"_s, Json::formatUuid(clone.id)});
        EXPECT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
        EXPECT_EQ(launched.stdoutString(), u"Launched "_s + clone.name + u" with isolated profile.\n"_s);
    }

    // Each runs as a browser of its own, on its own profile inside its clone's folder, which
    // the browser filled.
    QSet<qint32> seen;
    for (const CloneInstance &clone : all) {
        SCOPED_TRACE(clone.name.toStdString());
        const bool chromium = clone.strategy == IsolationStrategy::chromiumProfile;
        const QString profile = clone.profileDirectoryPath + (chromium ? u"/user-data"_s : u"/gecko-profile"_s);
        // Chromium writes its Local State, Firefox notes when it has restored its session (only
        // from then on does it save one).
        const auto started = [&] {
            return chromium ? QFile::exists(profile + u"/Local State"_s)
                            : FileTesting::readFile(profile + u"/sessionCheckpoints.json"_s).contains("sessionstore-windows-restored");
        };
        ASSERT_TRUE(within(std::chrono::seconds(90), [&] { return started() && browsersOf(clone).size() == 1; }))
            << "browsers " << browsersOf(clone).size() << ", processes " << processesOf(clone).size() << "\n"
            << describe(clone);
        const qint32 browser = browsersOf(clone).first();
        // Chromium's title joins its arguments with spaces, so the command line is read as one text.
        const QString arguments = commandLineOf(browser) + u' ';
        EXPECT_TRUE(arguments.contains((chromium ? u" --user-data-dir="_s : u" -profile "_s) + profile + u' '))
            << arguments.toStdString();
        // Force Dark is Chromium's own switch; no word of another system's switches, which
        // Chromium would open as tabs.
        EXPECT_EQ(arguments.contains(u" --force-dark-mode "_s), chromium) << arguments.toStdString();
        for (const QString &word : {u"Apple"_s, u" Dark "_s, u" NO "_s, u" Light "_s, u" YES "_s})
            EXPECT_FALSE(arguments.contains(word)) << arguments.toStdString();
        // Firefox reads the appearance from GTK (Chromium writes its title over its environment).
        if (!chromium) {
            EXPECT_EQ(Platform::ProcessTable::snapshot().environmentValues("GTK_THEME").value(browser), "Adwaita");
        }
        for (const qint32 pid : processesOf(clone)) {
            EXPECT_FALSE(seen.contains(pid));
            seen.insert(pid);
        }
    }
    for (const QString &shared : {u".config/chromium"_s, u".mozilla"_s})
        EXPECT_FALSE(QFileInfo::exists(home.filePath(shared))) << shared.toStdString();

    // list shows all four running, each with its own browser's process.
    ASSERT_TRUE(within(std::chrono::seconds(30), [] {
        return jsonOf(cli({u"list"_s, u"--json"_s})).value(u"running"_s).toInt() == 4;
    }));
    QHash<QUuid, qint64> listedPIDs;
    for (const QJsonValue &row : jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray())
        listedPIDs.insert(QUuid(row.toObject().value(u"id"_s).toString()), row.toObject().value(u"pid"_s).toInteger());
    for (const CloneInstance &clone : all)
        EXPECT_EQ(listedPIDs.value(clone.id), browsersOf(clone).value(0)) << clone.name.toStdString();

    // A second launch starts nothing.
    for (const CloneInstance &clone : all) {
        const QList<qint32> before = browsersOf(clone);
        const VantoProcessResult again = cli({u"launch"_s, Json::formatUuid(clone.id)});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(again.stdoutString().startsWith(clone.name + u" is already running (PID "_s))
            << again.stdoutString().toStdString();
        EXPECT_EQ(browsersOf(clone), before);
    }

    // stop asks each browser's windows to close and ends every process of the clone; Firefox
    // then writes its session as at a quit of its own.
    for (const CloneInstance &clone : all) {
        SCOPED_TRACE(clone.name.toStdString());
        const VantoProcessResult stopped = cli({u"stop"_s, Json::formatUuid(clone.id)});
        EXPECT_EQ(stopped.exitCode, 0) << stopped.stderrString().toStdString();
        EXPECT_EQ(stopped.stdoutString(), u"Stopped "_s + clone.name + u"\n"_s);
        // "Stopped" only once nothing of it runs.
        EXPECT_TRUE(processesOf(clone).isEmpty()) << describe(clone);
    }
    for (const CloneInstance &clone : firefoxes) {
        const QString profile = clone.profileDirectoryPath + u"/gecko-profile"_s;
        EXPECT_TRUE(QFile::exists(profile + u"/sessionstore.jsonlz4"_s)) << profile.toStdString();
        EXPECT_FALSE(QFile::exists(profile + u"/.startup-incomplete"_s));
    }
    EXPECT_EQ(jsonOf(cli({u"list"_s, u"--json"_s})).value(u"running"_s).toInt(), 0);
}

// A "parvel://launch/…" link clicked in the real chromium, in an openbox session that names no
// desktop (xdg-open in its generic mode, whose parser splits Exec at spaces), reaches the
// studio entry's program: a recording stand-in at a path with a space, named through a link.
// The page's origin is allowed to open the scheme, as "always allow" would have it.
TEST_F(RealBrowsers, AParvelLinkClickedInChromiumOnOpenboxReachesTheStudio)
{
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() ||
        !QFile::exists(u"/usr/bin/xdg-open"_s))
        GTEST_SKIP() << "openbox, xdotool or xdg-utils is not installed";
    const QString record = home.filePath(u"studio-started"_s);
    const QString studio = home.filePath(u"Studio Build/Parvel"_s);
    FileTesting::writeFile(studio, ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record + "'\n").toUtf8());
    QFile::setPermissions(studio, QFile::permissions(studio) | QFileDevice::ExeOwner);
    ASSERT_TRUE(StudioDesktopEntry::install(studio));

    const QString link = u"parvel://launch/My%20Clone"_s;
    LocalHttpServer server;
    server.route(u"/"_s, {.body = ("<html><body style='margin:0'><a href='" + link +
                                   "' style='display:block;height:100vh;background:#0a0'>open</a></body></html>").toUtf8()});
    const QString profile = home.filePath(u"chromium-profile"_s);
    FileTesting::writeFile(profile + u"/Default/Preferences"_s,
                           (R"({"protocol_handler":{"allowed_origin_protocol_pairs":{")" + server.baseUrl() +
                            R"(":{"parvel":true}}}})").toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
        environment.remove(QLatin1String(name));
    // The desktop's own opener, not the tests' recording stand-in.
    environment.insert(u"PATH"_s, u"/usr/local/bin:/usr/bin:/bin"_s);
    QProcess windowManager;
    windowManager.setProcessEnvironment(environment);
    windowManager.start(u"openbox"_s, {});
    QProcess chromium;
    chromium.setProcessEnvironment(environment);
    chromium.setStandardOutputFile(QProcess::nullDevice());
    chromium.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{u"--user-data-dir="_s + profile, u"--no-first-run"_s, u"--no-default-browser-check"_s,
                          u"--password-store=basic"_s, u"--disable-gpu"_s, u"--window-position=0,0"_s,
                          u"--window-size=1000,700"_s, server.url(u"/"_s)};
    if (::geteuid() == 0)
        arguments.prepend(u"--no-sandbox"_s);
    chromium.start(u"chromium"_s, arguments);
    ASSERT_TRUE(chromium.waitForStarted());
    // Clicked until the page has come and the link has gone out: each click is a user's.
    const bool reached = within(std::chrono::seconds(120), [&] {
        if (!server.targets().isEmpty()) {
            QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"500"_s, u"450"_s, u"click"_s, u"1"_s});
            QThread::msleep(1500);
        }
        return FileTesting::readFile(record).contains('\n');
    });
    EXPECT_TRUE(reached);
    EXPECT_EQ(QString::fromUtf8(FileTesting::readFile(record)).split(u'\n', Qt::SkipEmptyParts).value(0), link);
    chromium.terminate();
    if (!chromium.waitForFinished(30000))
        chromium.kill();
    windowManager.terminate();
    windowManager.waitForFinished(10000);
}

} // namespace EndToEnd
