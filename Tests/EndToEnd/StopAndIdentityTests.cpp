#include "EndToEndTesting.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"
#include "Support/TestProcess.h"

#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
namespace EndToEnd {

namespace {

// An application that stays up when asked to quit, as one asking its user to save does: each
// start writes "start", its process and the identity it was given into `said`, and each
// SIGTERM "TERM". A SIGKILL leaves no line: that it still runs says it got none.
QString keeperApp(const QString &folder, const QString &name, const QString &said)
{
    const QString app = FixtureApps::make(folder, FixtureApps::plain(name));
    const QString program = app + u"/Contents/MacOS/"_s + name;
    FileTesting::writeFile(program, (u"#!/bin/sh\necho \"start $$ $PARVEL_ID $PARVEL_NAME\" >> '%1'\n"
                                     u"trap \"echo TERM >> '%1'\" TERM\nwhile :; do sleep 1; done\n"_s)
                                        .arg(said)
                                        .toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return app;
}

// A clone of the keeper application; a resident one keeps its launcher running beside it.
CloneInstance keeperClone(const QString &app, const QString &name, bool resident)
{
    QStringList arguments{u"create"_s, app, u"--name"_s, name, u"--no-dock"_s, u"--json"_s};
    if (resident)
        arguments.append(u"--auto-restart"_s);
    const VantoProcessResult result = cli(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    return CloneInstance::fromJson(Json::Reader::of(jsonOf(result).value(u"created"_s).toArray().first()));
}

QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(FileTesting::readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// An editor as a desktop entry of the test's own, which opens every document in a process of
// its own: each start writes "start", its process and its documents into `said`, each SIGTERM
// "TERM" and its process. With a document it holds unsaved edits and stays up when asked to
// quit; without one it ends.
QString editorEntry(const TempHome &home, const QString &said)
{
    const QString program = home.filePath(u"editor"_s);
    FileTesting::writeFile(program, (u"#!/bin/sh\necho \"start $$ $*\" >> '%1'\n"
                                     u"if [ $# -gt 0 ]; then trap \"echo TERM $$ >> '%1'\" TERM\n"
                                     u"else trap \"echo TERM $$ >> '%1'; exit 0\" TERM; fi\n"
                                     u"while :; do sleep 1; done\n"_s)
                                        .arg(said)
                                        .toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = home.dataHome() + u"/applications/recording-editor.desktop"_s;
    FileTesting::writeFile(entry, (u"[Desktop Entry]\nType=Application\nName=Recording Editor\nExec="_s + program + u" %F\n"_s).toUtf8());
    return entry;
}

// The process of the start that opened `document` (none: the start without one).
std::optional<qint32> startedWith(const QString &said, const QString &document)
{
    for (const QString &line : linesOf(said)) {
        const QStringList words = line.split(u' ');
        if (words.value(0) == u"start"_s && words.mid(2).join(u' ') == document)
            return words.value(1).toInt();
    }
    return std::nullopt;
}

// Opens the document with the clone's menu entry, as the desktop does.
int openWith(const CloneInstance &clone, const QString &document)
{
    QProcess gio;
    gio.start(u"gio"_s, {u"launch"_s, Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath), document});
    return gio.waitForFinished(60000) && gio.exitStatus() == QProcess::NormalExit ? gio.exitCode() : -1;
}

} // namespace

// `stop` asks and never kills: a program that stays up is reported, in plain words and with a
// status of its own, and is still running half a minute later, with no signal but the one request;
// `stop --force` ends it. The same whether the launcher left at once or stays resident (the
// launcher then asks the application itself, and hands it its record when it leaves).
TEST(StopAndIdentity, StopAsksAndOnlyForceEnds)
{
    TempHome home;
    const auto stopAll = qScopeGuard([] {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s});
    });
    qunsetenv("DISPLAY"); // no window to ask: the request is SIGTERM
    const QString said = home.filePath(u"keeper-said"_s);
    const QString app = keeperApp(home.path(), u"Keeper"_s, said);
    for (const bool resident : {false, true}) {
        SCOPED_TRACE(resident ? "resident launcher" : "launcher gone");
        QFile::remove(said);
        const QString name = resident ? u"Keeper Resident"_s : u"Keeper"_s;
        const CloneInstance clone = keeperClone(app, name, resident);

        const VantoProcessResult launched = cli({u"launch"_s, name});
        ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
        ASSERT_TRUE(eventually([&] { return linesOf(said).size() == 1; }));
        const qint32 pid = linesOf(said).first().split(u' ').value(1).toInt();
        EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool());

        const VantoProcessResult stopped = cli({u"stop"_s, name});
        EXPECT_EQ(stopped.exitCode, 3) << stopped.stderrString().toStdString();
        EXPECT_EQ(stopped.stdoutString(),
                  name + u" was asked to quit and is still running; it may be asking you to save. Force Stop ends it without saving.\n"_s);
        const VantoProcessResult json = cli({u"stop"_s, name, u"--json"_s});
        EXPECT_EQ(json.exitCode, 3);
        EXPECT_TRUE(jsonOf(json).value(u"stillRunning"_s).toBool());
        EXPECT_FALSE(jsonOf(json).value(u"stopped"_s).toBool());
        // Long enough that an escalation to a kill after a grace period would have come.
        QThread::sleep(resident ? 3 : 30);
        EXPECT_TRUE(Platform::isProcessAlive(pid));
        EXPECT_EQ(linesOf(said).first().split(u' ').value(1).toInt(), pid);
        EXPECT_TRUE(linesOf(said).contains(u"TERM"_s));
        EXPECT_FALSE(linesOf(said).filter(u"start"_s).size() > 1) << "restarted";
        EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool());

        const VantoProcessResult forced = cli({u"stop"_s, name, u"--force"_s});
        EXPECT_EQ(forced.exitCode, 0) << forced.stderrString().toStdString();
        EXPECT_EQ(forced.stdoutString(), u"Stopped "_s + name + u"\n"_s);
        EXPECT_FALSE(Platform::isProcessAlive(pid));
        EXPECT_FALSE(listedRow(clone.id).value(u"isRunning"_s).toBool());
        EXPECT_EQ(cli({u"stop"_s, name}).stdoutString(), name + u" was not running\n"_s);
    }
}

// A clone launched from inside another (its terminal, a script it runs) is its own: its
// launcher replaces the identity it inherited, for itself and its application, so `list` shows
// only it running and a stop of the other signals nothing.
TEST(StopAndIdentity, ACloneStartedFromInsideAnotherIsItsOwn)
{
    TempHome home;
    const auto stopAll = qScopeGuard([] {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s});
    });
    qunsetenv("DISPLAY");
    const QString said = home.filePath(u"keeper-said"_s);
    const QString app = keeperApp(home.path(), u"Keeper"_s, said);
    const CloneInstance a = keeperClone(app, u"Outer"_s, false);
    for (const bool resident : {false, true}) {
        SCOPED_TRACE(resident ? "resident launcher" : "launcher gone");
        QFile::remove(said);
        const QString name = resident ? u"Inner Resident"_s : u"Inner"_s;
        const CloneInstance b = keeperClone(app, name, resident);

        const VantoProcessResult launched = TestPrograms::run(
            u"parvel-cli"_s, {u"launch"_s, name}, {{u"PARVEL_ID"_s, Json::formatUuid(a.id)}, {u"PARVEL_NAME"_s, u"Outer"_s}});
        ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
        ASSERT_TRUE(eventually([&] { return linesOf(said).size() == 1; }));
        const QStringList start = linesOf(said).first().split(u' ');
        const qint32 pid = start.value(1).toInt();
        EXPECT_EQ(start.value(2), Json::formatUuid(b.id));
        EXPECT_EQ(start.mid(3).join(u' '), name);

        const QJsonObject row = listedRow(b.id);
        EXPECT_TRUE(row.value(u"isRunning"_s).toBool());
        EXPECT_FALSE(listedRow(a.id).value(u"isRunning"_s).toBool());
        EXPECT_EQ(jsonOf(cli({u"list"_s, u"--json"_s})).value(u"running"_s).toInt(), 1);
        // The recorded launcher runs with its own clone's identity too.
        const QJsonObject record =
            QJsonDocument::fromJson(FileTesting::readFile(ParvelPaths::runtimeFile(b.id, ParvelPaths::runtimeRoot()))).object();
        const qint32 launcher = qint32(record.value(u"launcherPID"_s).toInteger());
        EXPECT_EQ(launcher != pid, resident);
        EXPECT_EQ(Platform::ProcessTable::snapshot().environmentValues("PARVEL_ID").value(launcher), Json::formatUuid(b.id).toLatin1());

        const VantoProcessResult stopOuter = cli({u"stop"_s, u"Outer"_s, u"--force"_s});
        EXPECT_EQ(stopOuter.exitCode, 0);
        EXPECT_EQ(stopOuter.stdoutString(), u"Outer was not running\n"_s);
        EXPECT_TRUE(Platform::isProcessAlive(pid));
        EXPECT_EQ(linesOf(said).size(), 1) << "signalled";

        EXPECT_EQ(cli({u"stop"_s, name, u"--force"_s}).stdoutString(), u"Stopped "_s + name + u"\n"_s);
        EXPECT_FALSE(Platform::isProcessAlive(pid));
    }
}

// A document opened with a running clone whose program opens each document in a process of
// its own (its menu entry through `gio launch`) makes a second process of the clone: `list`
// shows the clone running while that one runs, a stop asks both, `delete` refuses while the
// second stays up and erases nothing, and a forced stop ends both. The same whether the
// launcher became the program, left at once, or stays to erase the profile on exit.
TEST(StopAndIdentity, ASecondStartWithADocumentIsTheClonesToo)
{
    TempHome home;
    if (QStandardPaths::findExecutable(u"gio"_s).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    const auto stopAll = qScopeGuard([] {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s});
    });
    qunsetenv("DISPLAY"); // no window to ask: the request is SIGTERM
    const QString said = home.filePath(u"editor-said"_s);
    const QString source = editorEntry(home, said);
    const QString document = home.filePath(u"draft notes.txt"_s);
    FileTesting::writeFile(document, "draft");
    const struct {
        const char *kind;
        IsolationStrategy strategy;
        bool eraseOnExit;
        bool inPlace;
    } cases[] = {
        {"in place", IsolationStrategy::homeOverride, false, true},
        {"launcher gone", IsolationStrategy::systemLaunch, false, false},
        {"resident launcher erasing on exit", IsolationStrategy::homeOverride, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QFile::remove(said);
        CloneCreateSpec request;
        request.name = QString::fromLatin1(c.kind);
        request.sourceAppPath = source;
        request.strategy = c.strategy;
        request.keepDockProxy = c.eraseOnExit;
        request.eraseDataOnExit = c.eraseOnExit;
        const CloneInstance clone = createAsTheWizardDoes(request);
        const QByteArray config = FileTesting::readFile(clone.shortcutBundlePath + u"/Contents/Resources/clone-config.json"_s);
        EXPECT_EQ(QJsonDocument::fromJson(config).object().contains(u"inPlaceExecutableName"_s), c.inPlace);

        // The program without a document, then the document opened with the running clone.
        ASSERT_EQ(cli({u"launch"_s, clone.name}).exitCode, 0);
        std::optional<qint32> first;
        ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return (first = startedWith(said, {})).has_value(); }));
        const QString kept = clone.profileDirectoryPath + u"/Home/kept.txt"_s;
        FileTesting::writeFile(kept, "kept");
        ASSERT_EQ(openWith(clone, document), 0);
        std::optional<qint32> second;
        ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return (second = startedWith(said, document)).has_value(); }))
            << linesOf(said).join(u'\n').toStdString();
        EXPECT_NE(*second, *first);
        EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool());

        // Delete stops the clone first: both are asked, the first ends, the second stays with
        // its unsaved edits, so nothing goes.
        const VantoProcessResult deleted = cli({u"delete"_s, clone.name});
        EXPECT_EQ(deleted.exitCode, 1);
        EXPECT_EQ(deleted.stderrString(), u"Error: "_s + clone.name +
                                              u" was asked to quit and is still running; it may be asking you to save. "
                                              u"Force Stop ends it without saving.\n"_s)
            << deleted.stderrString().toStdString();
        EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return !Platform::isProcessAlive(*first); }));
        EXPECT_TRUE(linesOf(said).contains(u"TERM "_s + QString::number(*first)));
        EXPECT_TRUE(linesOf(said).contains(u"TERM "_s + QString::number(*second)));
        EXPECT_TRUE(Platform::isProcessAlive(*second));
        EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool());
        EXPECT_EQ(FileTesting::readFile(kept), "kept");
        EXPECT_TRUE(QFileInfo::exists(clone.shortcutBundlePath));
        EXPECT_FALSE(listedRow(clone.id).isEmpty());

        const VantoProcessResult stopped = cli({u"stop"_s, clone.name});
        EXPECT_EQ(stopped.exitCode, 3) << stopped.stdoutString().toStdString();
        EXPECT_TRUE(Platform::isProcessAlive(*second));
        const VantoProcessResult forced = cli({u"stop"_s, clone.name, u"--force"_s});
        EXPECT_EQ(forced.stdoutString(), u"Stopped "_s + clone.name + u"\n"_s) << forced.stderrString().toStdString();
        EXPECT_FALSE(Platform::isProcessAlive(*second));
        EXPECT_FALSE(listedRow(clone.id).value(u"isRunning"_s).toBool());
        EXPECT_EQ(FileTesting::readFile(kept), "kept");

        // Both running: a forced stop ends both.
        QFile::remove(said);
        ASSERT_EQ(cli({u"launch"_s, clone.name}).exitCode, 0);
        ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return (first = startedWith(said, {})).has_value(); }));
        ASSERT_EQ(openWith(clone, document), 0);
        ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return (second = startedWith(said, document)).has_value(); }));
        const VantoProcessResult bothForced = cli({u"stop"_s, clone.name, u"--force"_s});
        EXPECT_EQ(bothForced.stdoutString(), u"Stopped "_s + clone.name + u"\n"_s) << bothForced.stderrString().toStdString();
        EXPECT_FALSE(Platform::isProcessAlive(*first));
        EXPECT_FALSE(Platform::isProcessAlive(*second));
        EXPECT_FALSE(listedRow(clone.id).value(u"isRunning"_s).toBool());
        EXPECT_EQ(cli({u"delete"_s, clone.name}).exitCode, 0);
        EXPECT_FALSE(QFileInfo::exists(kept));
    }
}

} // namespace EndToEnd
