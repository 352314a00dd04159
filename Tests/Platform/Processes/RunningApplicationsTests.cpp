/*
 * Starts real processes and checks which of them Platform::RunningApplications reports as
 * applications, and with what bundle, identifier, name and launch date. The bundles, some with a
 * program and some with a shell script as their executable, are made in a temporary folder, and
 * the fixture holds on to the processes it starts. The tests know a process by its identifier and
 * look for it with findIn(), in a list taken with a process table snapshot or without one. Since
 * processes start and exec in their own time, the tests poll with eventually() where a change has
 * to show up.
 */
#include "Platform/Formats/PropertyList.h"
#include "Platform/Processes/RunningApplications.h"
#include "Support/FixtureApps.h"
#include "Support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A bundle whose executable is a script (fixture applications are programs).
QString makeScriptBundle(const QString &folder, const QString &name, const QString &identifier, const QByteArray &script)
{
    const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".app");
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    // No CFBundleName is written, so the name expected of such a bundle comes from its folder:
    // Script.app gives "Script".
    Platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                                                  {QStringLiteral("CFBundleExecutable"), name}});
    const QString executable = bundle + QStringLiteral("/Contents/MacOS/") + name;
    QFile file(executable);
    file.open(QIODevice::WriteOnly);
    file.write(script);
    // The owner's execute bit lets the script be started directly, through its #! line. The file
    // is closed, and its buffer written out, when it goes out of scope at the return, so before a
    // caller can run it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bundle;
}

// The result is a copy, so it stays valid when the list passed in is a temporary, as in
// findIn(RunningApplications::all(), pid).
std::optional<Platform::RunningApplication> findIn(const QList<Platform::RunningApplication> &list, qint64 pid)
{
    for (const Platform::RunningApplication &application : list)
        if (application.pid == pid)
            return application;
    return std::nullopt;
}

class RunningApplications : public ::testing::Test {
protected:
    // The reference stays valid while more processes are started: when the vector grows it moves
    // the pointers, not the TestProcess objects. It ends with processes.clear().
    QProcess &run(const QString &program, const QStringList &arguments = {})
    {
        processes.push_back(std::make_unique<TestProcess>(program, arguments));
        return processes.back()->process();
    }

    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the processes are let go before the folder
    // with their executables is removed.
    std::vector<std::unique_ptr<TestProcess>> processes;
};

} // namespace

TEST_F(RunningApplications, FoundByTheirExecutableOrTheirScript)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(QStringLiteral("Binary"));
    recipe.bundleIdentifier = QStringLiteral("com.example.binary");
    const QString binary = FixtureApps::make(dir.path(), recipe);
    // The endless loop keeps the shell alive as the process that runs the script, for as long as
    // the test needs it.
    const QString script = makeScriptBundle(dir.path(), QStringLiteral("Script"), QStringLiteral("com.example.script"),
                                      "#!/bin/sh\nwhile :; do sleep 1; done\n");
    const QString viaEnv = makeScriptBundle(dir.path(), QStringLiteral("ViaEnv"), QStringLiteral("com.example.env"),
                                      "#!/usr/bin/env sh\nwhile :; do sleep 1; done\n");
    // Two seconds of slack, so that a launch date rounded down a little does not fall before this
    // moment.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    const qint64 binaryPID = run(binary + QStringLiteral("/Contents/MacOS/Binary")).processId();
    const qint64 scriptPID = run(script + QStringLiteral("/Contents/MacOS/Script")).processId();
    const qint64 envPID = run(viaEnv + QStringLiteral("/Contents/MacOS/ViaEnv")).processId();
    // Not applications: a plain program, and one that merely reads a bundle's script.
    const qint64 plainPID = run(QStringLiteral("sleep"), {QStringLiteral("600")}).processId();
    const qint64 readerPID = run(QStringLiteral("tail"), {QStringLiteral("-f"), script + QStringLiteral("/Contents/MacOS/Script")}).processId();
    // env runs the shell only after it has started itself.
    ASSERT_TRUE(eventually([&] {
        return findIn(Platform::RunningApplications::all(Platform::ProcessTable::snapshot()), envPID).has_value();
    }));

    // One list serves the checks of presence, absence and order, so they all speak of the same
    // moment.
    const QList<Platform::RunningApplication> all = Platform::RunningApplications::all(Platform::ProcessTable::snapshot());
    const struct {
        qint64 pid;
        QString bundle;
        const char *identifier;
        const char *name;    // CFBundleName, else the folder's name
    } expected[] = {
        {binaryPID, binary, "com.example.binary", "Binary"},
        {scriptPID, script, "com.example.script", "Script"},
        {envPID, viaEnv, "com.example.env", "ViaEnv"},
    };
    for (const auto &e : expected) {
        const std::optional<Platform::RunningApplication> found = findIn(all, e.pid);
        // A fatal check, because the lines after it dereference the result.
        ASSERT_TRUE(found) << e.identifier;
        EXPECT_EQ(found->bundlePath, e.bundle);
        EXPECT_EQ(found->bundleIdentifier, QLatin1String(e.identifier));
        EXPECT_EQ(found->name, QLatin1String(e.name));
        ASSERT_TRUE(found->launchDate);
        EXPECT_GE(*found->launchDate, before);
        // Without a table: the same application, its start read for it alone.
        const std::optional<Platform::RunningApplication> lean = findIn(Platform::RunningApplications::all(), e.pid);
        ASSERT_TRUE(lean) << e.identifier;
        EXPECT_EQ(lean->bundlePath, found->bundlePath);
        EXPECT_EQ(lean->name, found->name);
        // Equal, not merely close: the start read for one process must give the same instant as
        // the one from the table.
        EXPECT_EQ(lean->launchDate, found->launchDate);
    }
    for (const qint64 pid : {plainPID, readerPID})
        EXPECT_FALSE(findIn(all, pid)) << pid;
    // Strictly ascending identifiers mean two things: the list is sorted, and no process is in it
    // twice.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].pid, all[i].pid);
}

TEST_F(RunningApplications, OneSharedLookAnswersFromOneScanAndTheNextLooksAfresh)
{
    const QString script = makeScriptBundle(dir.path(), QStringLiteral("Late"), QStringLiteral("com.example.late"),
                                            "#!/bin/sh\nwhile :; do sleep 1; done\n");
    qint64 latePID = 0;
    {
        // While this object lives, calls without a table answer from one scan. The inner block
        // ends it before the polling further down, which needs fresh scans to see the new process.
        const Platform::RunningApplications::SharedLook look;
        const QList<Platform::RunningApplication> first = Platform::RunningApplications::all();
        latePID = run(script + QStringLiteral("/Contents/MacOS/Late")).processId();
        // Gives the script time to be up, so that its absence below is due to the shared scan and
        // not to a slow start.
        QThread::msleep(300);
        // Started after the look's scan: this evaluation does not see it.
        EXPECT_EQ(Platform::RunningApplications::all().size(), first.size());
        EXPECT_FALSE(findIn(Platform::RunningApplications::all(), latePID));
    }
    EXPECT_TRUE(eventually([&] { return findIn(Platform::RunningApplications::all(), latePID).has_value(); }));
    // An ended process leaves the list, whatever was remembered of its script.
    processes.clear();
    EXPECT_TRUE(eventually([&] { return !findIn(Platform::RunningApplications::all(), latePID).has_value(); }));
}

// A process keeps its identifier and start time across an exec: what a look remembered of it
// must not hide the application it becomes.
TEST_F(RunningApplications, AProcessIsLookedAtAgainAfterAnExec)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(QStringLiteral("Later"));
    const QString binary = FixtureApps::make(dir.path(), recipe);
    const QString script = makeScriptBundle(dir.path(), QStringLiteral("LaterScript"), QStringLiteral("com.example.later"),
                                            "#!/bin/sh\nwhile :; do sleep 1; done\n");
    // Two ways to become an application: the first changes the executable of the process, the
    // second leaves it a shell and changes only its arguments.
    const struct {
        const char *what;
        QString bundle;
        QString program;
    } cases[] = {
        // Another executable.
        {"binary", binary, binary + QStringLiteral("/Contents/MacOS/Later")},
        // The same interpreter, now running a bundle's script: only the command line tells.
        {"script", script, script + QStringLiteral("/Contents/MacOS/LaterScript")},
    };
    for (const auto &c : cases) {
        const QString flag = dir.filePath(QLatin1String(c.what) + QStringLiteral(".go"));
        // A shell outside any bundle waits for the flag, then becomes the application.
        const qint64 pid =
            run(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; exec '%2'").arg(flag, c.program)})
                .processId();
        // Both forms are asked twice before the exec, so that a remembered "not an application"
        // has had the chance to be stored and used again.
        for (int look = 0; look < 2; ++look) {
            EXPECT_FALSE(findIn(Platform::RunningApplications::all(), pid)) << c.what;
            EXPECT_FALSE(findIn(Platform::RunningApplications::all(Platform::ProcessTable::snapshot()), pid)) << c.what;
        }
        // Creating the empty file is the signal, as the shell tests only that it exists. The exec
        // that follows replaces the shell within the same process, so pid still names it
        // afterwards.
        QFile(flag).open(QIODevice::WriteOnly);
        ASSERT_TRUE(eventually([&] { return findIn(Platform::RunningApplications::all(), pid).has_value(); })) << c.what;
        // Fetched again because eventually() hands back only whether the condition came true, not
        // the application that was found.
        const auto lean = findIn(Platform::RunningApplications::all(), pid);
        const auto full = findIn(Platform::RunningApplications::all(Platform::ProcessTable::snapshot()), pid);
        ASSERT_TRUE(lean && full) << c.what;
        EXPECT_EQ(lean->bundlePath, c.bundle) << c.what;
        EXPECT_EQ(full->bundlePath, c.bundle) << c.what;
    }
}
