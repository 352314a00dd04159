#include "EndToEndTesting.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace EndToEnd;

namespace {

// Browsers take their time to start and end on a busy machine.
template <class Condition>
bool within(std::chrono::seconds limit, Condition condition)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Every process of this user that carries the clone's identity in its environment.
QList<qint32> processesOf(const CloneInstance &clone)
{
    QList<qint32> pids;
    const QHash<qint32, QByteArray> marked = Platform::ProcessTable::snapshot().environmentValues("PARVEL_ID");
    for (auto it = marked.begin(); it != marked.end(); ++it)
        if (QUuid(QString::fromLatin1(it.value())) == clone.id && Platform::isProcessAlive(it.key()))
            pids.append(it.key());
    return pids;
}

// The browsers themselves: the clone's processes of the browser's own program that no other
// of them started (its helpers, such as a crash handler, run other programs).
QList<qint32> browsersOf(const CloneInstance &clone)
{
    const QList<qint32> all = processesOf(clone);
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    QList<qint32> roots;
    for (const qint32 pid : all) {
        const QString program = QFileInfo(QFileInfo(u"/proc/%1/exe"_s.arg(pid)).symLinkTarget()).fileName();
        const Platform::ProcessInfo *info = table.find(pid);
        if (info && !all.contains(info->parentPID) && (program == u"chromium"_s || program == u"firefox-esr"_s))
            roots.append(pid);
    }
    return roots;
}

QStringList commandLineOf(qint32 pid)
{
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));
    return arguments;
}

QString wrap(const QString &folder, const FixtureApps::Recipe &recipe, const QString &program)
{
    const QString app = FixtureApps::make(folder, recipe);
    const QString executable = app + u"/Contents/MacOS/"_s + recipe.name;
    FileTesting::writeFile(executable, (u"#!/bin/sh\nexec "_s + program + u" \"$@\"\n"_s).toUtf8());
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return app;
}

QList<CloneInstance> createTwo(const QString &app)
{
    const VantoProcessResult created = cli({u"create"_s, app, u"--count"_s, u"2"_s, u"--no-dock"_s, u"--json"_s});
    EXPECT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    QList<CloneInstance> clones;
    for (const QJsonValue &clone : jsonOf(created).value(u"created"_s).toArray())
        clones.append(CloneInstance::fromJson(Json::Reader::of(clone)));
    return clones;
}

} // namespace

// The installed chromium and firefox-esr, each wrapped in a bundle by a script that execs it,
// two clones of each, all four running at once under a private X server.
TEST(RealBrowsers, TwoClonesOfEachRunApartAndQuitPolitely)
{
    // Whatever a failed step left running goes with the test.
    const auto stopAll = qScopeGuard([] {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s});
    });
    for (const char *program : {"/usr/bin/chromium", "/usr/bin/firefox-esr"})
        if (!QFileInfo(QString::fromLatin1(program)).isExecutable())
            GTEST_SKIP() << program << " is not installed (scripts/setup installs it)";
    TempHome home;
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer xserver;
    ASSERT_FALSE(xserver.display().isEmpty());
    xserver.makeCurrent();

    const QList<CloneInstance> chromiums =
        createTwo(wrap(home.path(), FixtureApps::chromium(u"Chromium"_s), u"/usr/bin/chromium"_s));
    const QList<CloneInstance> firefoxes =
        createTwo(wrap(home.path(), FixtureApps::gecko(u"Firefox"_s), u"/usr/bin/firefox-esr"_s));
    ASSERT_EQ(chromiums.size(), 2);
    ASSERT_EQ(firefoxes.size(), 2);
    if (::geteuid() == 0) {
        // Chromium's sandbox does not run as root: the clones say so through their own arguments.
        ParvelStore(ParvelPaths::appSupportRoot()).updateClones([](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                if (clone.strategy == IsolationStrategy::chromiumProfile)
                    clone.customArguments = {u"--no-sandbox"_s};
        });
        for (const CloneInstance &clone : chromiums)
            ASSERT_EQ(cli({u"rebuild"_s, Json::formatUuid(clone.id)}).exitCode, 0);
    }
    const QList<CloneInstance> all = chromiums + firefoxes;
    for (const CloneInstance &clone : chromiums)
        EXPECT_EQ(clone.strategy, IsolationStrategy::chromiumProfile);
    for (const CloneInstance &clone : firefoxes)
        EXPECT_EQ(clone.strategy, IsolationStrategy::geckoProfile);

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
        ASSERT_TRUE(within(std::chrono::seconds(90), [&] { return started() && browsersOf(clone).size() == 1; })) << "browsers " << browsersOf(clone).size() << ", processes " << processesOf(clone).size() << ", it said: "
            << FileTesting::readFile(ParvelPaths::launchLogFile(clone.id, ParvelPaths::runtimeRoot())).toStdString();
        const qint32 browser = browsersOf(clone).first();
        const QStringList arguments = commandLineOf(browser);
        if (chromium)
            EXPECT_TRUE(arguments.contains(u"--user-data-dir="_s + profile)) << arguments.join(u' ').toStdString();
        else
            EXPECT_EQ(arguments.value(arguments.indexOf(u"-profile"_s) + 1), profile) << arguments.join(u' ').toStdString();
        for (const qint32 pid : processesOf(clone)) {
            EXPECT_FALSE(seen.contains(pid));
            seen.insert(pid);
        }
    }
    for (const QString &shared : {u".config/chromium"_s, u".mozilla"_s})
        EXPECT_FALSE(QFileInfo::exists(home.filePath(shared))) << shared.toStdString();

    // list shows all four running, each with a process of its own.
    ASSERT_TRUE(within(std::chrono::seconds(30), [] {
        return jsonOf(cli({u"list"_s, u"--json"_s})).value(u"running"_s).toInt() == 4;
    }));
    QSet<qint64> listedPIDs;
    for (const QJsonValue &row : jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray())
        listedPIDs.insert(row.toObject().value(u"pid"_s).toInteger());
    EXPECT_EQ(listedPIDs.size(), 4);
    EXPECT_FALSE(listedPIDs.contains(0));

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
        EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return processesOf(clone).isEmpty(); }));
    }
    for (const CloneInstance &clone : firefoxes) {
        const QString profile = clone.profileDirectoryPath + u"/gecko-profile"_s;
        EXPECT_TRUE(QFile::exists(profile + u"/sessionstore.jsonlz4"_s)) << profile.toStdString();
        EXPECT_FALSE(QFile::exists(profile + u"/.startup-incomplete"_s));
    }
    EXPECT_EQ(jsonOf(cli({u"list"_s, u"--json"_s})).value(u"running"_s).toInt(), 0);
}
