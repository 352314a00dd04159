/*
 * Starts real child processes and checks what comes back: exit codes, captured and live output,
 * environment, launch failures and cancellation; tool lookup and error texts follow at the end.
 * Most runs go through shell(), which blocks until the run returns or throws. Tests that must act
 * during a run put it on a second thread, learn process ids from a file the script writes, and
 * look in /proc to see whether those processes have ended. PATH, other variables and the current
 * folder belong to the whole test process, so a test that changes them puts them back.
 */
#include "Support/FileTesting.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Process/VantoBinaryLocator.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <csignal>
#include <sys/stat.h>

namespace {

// Only there to keep a broken runner from hanging the suite; no test measures time.
constexpr std::chrono::seconds kHangGuard{60};

// The child is /bin/sh itself, so $$ in a script is the id of the process the runner started.
// Launch failures and cancellation leave here as exceptions, not as a result.
VantoProcessResult shell(const QString &script, const VantoProcessOptions &options = {})
{
    return VantoProcessRunner::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, options);
}

// Creates the parent folders as needed. Empty permissions keep the mode the file was created with.
// A failed ASSERT returns from this helper alone; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// The fixed seed gives the same bytes on each run. Varied letters, not one repeated letter, let a
// comparison notice a slice that has the right length but comes from the wrong place.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char('a' + generator.bounded(26));
    return bytes;
}

// Gone means no longer running: reaped, or a zombie waiting for a parent that is not us.
bool isGone(pid_t pid)
{
    const QByteArray stat = FileTesting::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    // The program name in the stat line is in parentheses and may itself contain a parenthesis or
    // spaces, so the last one is searched for. The state letter stands two characters further: in
    // "123 (sleep) Z 1" that is Z.
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && stat.mid(end + 2, 1) == "Z";
}

// A signalled process takes a moment to end, so its state is polled every 20 ms. The full guard
// time is spent only when the process stays.
bool becomesGone(pid_t pid)
{
    for (auto deadline = std::chrono::steady_clock::now() + kHangGuard; std::chrono::steady_clock::now() < deadline;) {
        if (isGone(pid))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until the child has written its process id(s) to `path`, one per line.
QList<pid_t> waitForPids(const QString &path, int count)
{
    for (auto deadline = std::chrono::steady_clock::now() + kHangGuard; std::chrono::steady_clock::now() < deadline;) {
        const QList<QByteArray> lines = FileTesting::readFile(path).split('\n');
        QList<pid_t> pids;
        for (const QByteArray &line : lines)
            if (!line.trimmed().isEmpty())
                pids.append(pid_t(line.trimmed().toInt()));
        // The file may already exist with just the first id in it, so reading goes on until enough
        // lines are there. When time runs out the list is empty, which callers detect by its size.
        if (pids.size() >= count)
            return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

} // namespace

TEST(ProcessRunner, StandardInputIsTheNullDevice)
{
    // The null device is at its end at once: cat prints nothing, and read fails with status 1,
    // which gives "read=1". With an inherited terminal cat would wait for typing instead.
    const VantoProcessResult result = shell(QStringLiteral("cat; read line; echo \"read=$?\""));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), QStringLiteral("read=1\n"));
}

// Each stream keeps its last 32768 bytes, and captureFullStdout lifts that limit for standard
// output. The sizes 32768 and 32769 sit on both sides of the limit: the first is kept whole, the
// second loses just its first byte. 100000 bytes are more than a Linux pipe holds by default, so
// the runner also has to read while the child is still writing.
TEST(ProcessRunner, KeepsTheTailOfEachStream)
{
    TempHome home;
    struct Case {
        qsizetype size;
        bool toStderr;
        bool captureFullStdout;
        qsizetype kept;
    };
    const Case cases[] = {
        {100000, true, false, 32768},
        {100000, true, true, 32768}, // full capture is for standard output only
        {100000, false, false, 32768},
        {100000, false, true, 100000},
        {32768, true, false, 32768},
        {32768, false, false, 32768},
        {32769, true, false, 32768},
        {32769, false, false, 32768},
        {10, false, false, 10},
        {0, true, false, 0},
    };
    for (const Case &c : cases) {
        const QByteArray content = patterned(c.size);
        const QString path = home.filePath(QStringLiteral("content"));
        writeFile(path, content);
        VantoProcessOptions options;
        // For a stderr case the script becomes cat "$1" >&2; echo other >&1, otherwise the numbers
        // are swapped. Both streams thus carry data in each run, and a mix-up between them would
        // show.
        options.captureFullStdout = c.captureFullStdout;
        // `sh -c script name path`: the path is the script's $1.
        const VantoProcessResult run = VantoProcessRunner::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cat \"$1\" >&%1; echo other >&%2").arg(c.toStderr ? 2 : 1).arg(c.toStderr ? 1 : 2),
             QStringLiteral("sh"), path},
            options);
        const QByteArray kept = c.toStderr ? run.standardError : run.standardOutput;
        const QByteArray other = c.toStderr ? run.standardOutput : run.standardError;
        EXPECT_EQ(kept.size(), c.kept) << c.size << (c.toStderr ? " on stderr" : " on stdout");
        // Size alone would not tell the head from the tail; right() takes the last bytes of the
        // content.
        EXPECT_EQ(kept, content.right(c.kept)) << c.size;
        EXPECT_EQ(other, QByteArray("other\n"));
    }
}

TEST(ProcessRunner, NonZeroExitIsReturnedNotThrown)
{
    const VantoProcessResult result = shell(QStringLiteral("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.stdoutString(), QStringLiteral("out\n"));
    EXPECT_EQ(result.stderrString(), QStringLiteral("err\n"));
    // A child ended by a signal reports the signal's number.
    EXPECT_EQ(shell(QStringLiteral("kill -9 $$")).exitCode, 9);
}

TEST(ProcessRunner, OutputThatIsNotUtf8IsKeptAndRepairedInTheViews)
{
    const VantoProcessResult result = shell(QStringLiteral("printf 'a\\377b'"));
    // The literal is split because a hex escape takes as many hex digits as follow, and b is one.
    // The byte FF cannot occur in UTF-8, so the raw bytes keep it while the text view shows
    // U+FFFD.
    EXPECT_EQ(result.standardOutput, QByteArray("a\xff" "b"));
    EXPECT_EQ(result.stdoutString(), QStringLiteral("a\uFFFDb"));
}

TEST(ProcessRunner, ProgramsThatCannotStartThrowLaunchErrors)
{
    TempHome home;
    const QString notExecutable = home.filePath(QStringLiteral("tool"));
    writeFile(notExecutable, "#!/bin/sh\necho hi\n", QFile::ReadOwner | QFile::WriteOwner);
    // The error number tells the causes apart: nothing at that path, or a file without the execute
    // bit. An empty program name is reported like a missing file.
    const std::pair<QString, int> cases[] = {
        {home.filePath(QStringLiteral("missing-tool")), ENOENT},
        {notExecutable, EACCES},
        {QString(), ENOENT},
    };
    for (const auto &[program, error] : cases) {
        try {
            VantoProcessRunner::run(program, {});
            ADD_FAILURE() << program.toStdString() << " started";
        } catch (const VantoProcessLaunchError &launchError) {
            EXPECT_EQ(launchError.errorNumber(), error) << program.toStdString();
        }
    }
    // A working folder that does not exist is a failure to start too, not a run.
    VantoProcessOptions options;
    options.workingDirectory = home.filePath(QStringLiteral("no-such-folder"));
    // The shell itself exists and could start, so the missing folder is the one reason left for
    // the error.
    EXPECT_THROW(shell(QStringLiteral("true"), options), VantoProcessLaunchError);
}

TEST(ProcessRunner, WorkingDirectoryAndArguments)
{
    TempHome home;
    VantoProcessOptions options;
    options.workingDirectory = home.path();
    // With -P, pwd prints the path with symbolic links resolved, so it is compared with the
    // canonical path and not with the one that was passed in.
    EXPECT_EQ(shell(QStringLiteral("pwd -P"), options).stdoutString().trimmed(),
              QFileInfo(home.path()).canonicalFilePath());
    // Arguments reach the program as they are: no shell reads them.
    const VantoProcessResult result = VantoProcessRunner::run(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\""), QStringLiteral("sh"), QStringLiteral("a b"),
         QStringLiteral("$(echo no)"), QStringLiteral("ü"), QString()});
    // printf repeats its format for each argument, so each one ends in a bar; the empty last
    // argument shows as the second bar of the final pair. The "sh" before them becomes $0 and is
    // not part of "$@".
    EXPECT_EQ(result.stdoutString(), QStringLiteral("a b|$(echo no)|ü||"));
}

TEST(ProcessRunner, EnvironmentOverridesMergeOverTheInheritedOnes)
{
    qputenv("PARVEL_RUNNER_INHERITED", "kept");
    qputenv("PARVEL_RUNNER_REPLACED", "old");
    // Runs env in the child and parses what it prints. With -0 the entries end in a zero byte, so
    // values that contain line breaks stay whole. The piece after the last zero byte is empty, has
    // no equals sign and is dropped.
    const auto childEnvironment = [](const std::optional<QMap<QString, QString>> &overrides) {
        VantoProcessOptions options;
        options.environment = overrides;
        QMap<QString, QString> result;
        const QByteArray output = VantoProcessRunner::run(QStringLiteral("/usr/bin/env"), {QStringLiteral("-0")}, options).standardOutput;
        for (const QByteArray &entry : output.split('\0')) {
            const qsizetype equals = entry.indexOf('=');
            if (equals > 0)
                result.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
        }
        return result;
    };
    QMap<QString, QString> own;
    // Taken after both qputenv calls, so the two test variables belong to the expected inherited
    // set.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        own.insert(name, system.value(name));

    // No overrides and an empty map mean the same: the child gets the full environment of this
    // process, not an empty one.
    EXPECT_EQ(childEnvironment(std::nullopt), own);
    EXPECT_EQ(childEnvironment(QMap<QString, QString>()), own);

    QMap<QString, QString> expected = own;
    expected.insert(QStringLiteral("HOME"), QStringLiteral("/elsewhere"));
    expected.insert(QStringLiteral("PARVEL_RUNNER_REPLACED"), QStringLiteral("new value"));
    expected.insert(QStringLiteral("PARVEL_RUNNER_ADDED"), QStringLiteral("ü"));
    const QMap<QString, QString> merged = childEnvironment(QMap<QString, QString>{
        {QStringLiteral("HOME"), QStringLiteral("/elsewhere")},
        {QStringLiteral("PARVEL_RUNNER_REPLACED"), QStringLiteral("new value")},
        {QStringLiteral("PARVEL_RUNNER_ADDED"), QStringLiteral("ü")}});
    // Comparing whole maps proves that overrides change or add their own names and leave the rest
    // as it was.
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(merged.value(QStringLiteral("PARVEL_RUNNER_INHERITED")), QStringLiteral("kept"));
    qunsetenv("PARVEL_RUNNER_INHERITED");
    qunsetenv("PARVEL_RUNNER_REPLACED");
}

TEST(ProcessRunner, TokenCancelledBeforeTheRunStartsNothing)
{
    TempHome home;
    const QString marker = home.filePath(QStringLiteral("started"));
    auto token = std::make_shared<VantoProcessCancellation>();
    EXPECT_FALSE(token->isCancelled());
    token->cancel();
    EXPECT_TRUE(token->isCancelled());
    VantoProcessOptions options;
    options.cancellation = token;
    // The second attempt shows that a cancelled token stays cancelled; the first throw does not
    // use it up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            shell(QStringLiteral("touch '%1'").arg(marker), options);
            ADD_FAILURE() << "ran";
        } catch (const VantoProcessError &error) {
            EXPECT_EQ(error.kind(), VantoProcessError::Kind::cancelled);
        }
    }
    // The error alone could also come from a child that was started and then stopped; the absent
    // marker shows that the script did not get to run.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(ProcessRunner, AnUncancelledTokenLetsTheRunFinish)
{
    VantoProcessOptions options;
    options.cancellation = std::make_shared<VantoProcessCancellation>();
    const VantoProcessResult result = shell(QStringLiteral("echo fine; exit 4"), options);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.stdoutString(), QStringLiteral("fine\n"));
    // A run that ends by itself leaves the token untouched, so the same token can still cancel a
    // later run.
    EXPECT_FALSE(options.cancellation->isCancelled());
}

// Cancelling has to end the child and its background processes, and the run has to return even if
// one of them ignores SIGTERM or keeps the output pipes open.
TEST(ProcessRunner, CancellingStopsTheChildEvenWhenItResists)
{
    TempHome home;
    const QString pids = home.filePath(QStringLiteral("pids"));
    struct Case {
        const char *name;
        QString script;
        int pidCount; // the child's, then the background process's
    };
    // Each script writes $$ with > and then, where there is a background process, appends $! with
    // >>, so the ids arrive in that order. An ignored signal stays ignored across fork and exec,
    // so a sleep started after trap '' TERM resists SIGTERM as well, and SIGKILL is needed to end
    // it.
    const Case cases[] = {
        {"plain", QStringLiteral("echo $$ > '%1'; echo started; sleep 1000").arg(pids), 1},
        {"ignores SIGTERM", QStringLiteral("trap '' TERM; echo $$ > '%1'; sleep 1000").arg(pids), 1},
        {"grandchild holds the pipes",
         QStringLiteral("sleep 1000 & echo $$ > '%1'; echo $! >> '%1'; wait").arg(pids), 2},
        {"grandchild ignores SIGTERM and holds the pipes",
         QStringLiteral("(trap '' TERM; exec sleep 1000) & echo $$ > '%1'; echo $! >> '%1'; wait").arg(pids), 2},
        {"child ignores SIGTERM, grandchild holds the pipes",
         QStringLiteral("trap '' TERM; sleep 1000 & echo $$ > '%1'; echo $! >> '%1'; while :; do sleep 1; done").arg(pids), 2},
    };
    for (const Case &c : cases) {
        // The path is shared by the cases; old ids left in it would satisfy waitForPids before the
        // new child has written its own.
        QFile::remove(pids);
        auto token = std::make_shared<VantoProcessCancellation>();
        VantoProcessOptions options;
        options.cancellation = token;
        // The run blocks, so it gets its own thread while this one cancels. The lambda uses c and
        // options by reference; the future is declared after options and its destructor waits for
        // the thread, so both outlive the run.
        auto run = std::async(std::launch::async, [&] { return shell(c.script, options); });

        // Cancelling before the child is up would merely repeat the case of a token cancelled in
        // advance, so the ids are awaited first.
        const QList<pid_t> started = waitForPids(pids, c.pidCount);
        ASSERT_EQ(started.size(), c.pidCount) << c.name;
        token->cancel();
        ASSERT_EQ(run.wait_for(kHangGuard), std::future_status::ready) << c.name << ": the run did not return";
        try {
            run.get();
            ADD_FAILURE() << c.name << ": no cancellation reported";
        } catch (const VantoProcessError &error) {
            EXPECT_EQ(error.kind(), VantoProcessError::Kind::cancelled) << c.name;
        }
        // The list includes the background process where there is one: ending the direct child
        // alone is not enough.
        for (const pid_t pid : started)
            EXPECT_TRUE(becomesGone(pid)) << c.name << ": process " << pid << " still runs";
        // Later runs with the same token throw at once.
        EXPECT_THROW(shell(QStringLiteral("true"), options), VantoProcessError) << c.name;
    }
}

TEST(ProcessRunner, AGrandchildHoldingThePipesDoesNotKeepAFinishedRunWaiting)
{
    TempHome home;
    const QString pids = home.filePath(QStringLiteral("pids"));
    // The shell exits at once, but sleep has inherited its output pipes, so they do not reach
    // their end for 1000 seconds. The runner must therefore finish on the child's exit and still
    // deliver the output written before it.
    auto run = std::async(std::launch::async, [&] {
        return shell(QStringLiteral("sleep 1000 & echo $! > '%1'; echo done; exit 5").arg(pids));
    });
    ASSERT_EQ(run.wait_for(kHangGuard), std::future_status::ready);
    const VantoProcessResult result = run.get();
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(result.stdoutString(), QStringLiteral("done\n"));
    // Not cancelled: the background process is the tool's business and keeps running.
    const QList<pid_t> grandchild = waitForPids(pids, 1);
    ASSERT_EQ(grandchild.size(), 1);
    // The opposite of the cancelled cases: here the background process must have been left alone,
    // so the test ends it itself.
    EXPECT_FALSE(isGone(grandchild.first()));
    ::kill(grandchild.first(), SIGKILL);
}

TEST(ProcessRunner, LiveOutputJoinsCharactersSplitAcrossWrites)
{
    std::mutex lock;
    QString received;
    VantoProcessOptions options;
    // The lock lets the callback come from a different thread than the one that reads the text
    // below.
    options.onOutput = [&](const QString &text) {
        std::lock_guard guard(lock);
        received += text;
    };
    // "€" is E2 82 AC; its bytes arrive in two writes with a pause between.
    const VantoProcessResult result =
        shell(QStringLiteral("printf 'price: \\342\\202'; sleep 0.3; printf '\\254 5\\n'; printf 'note\\n' >&2"), options);
    EXPECT_EQ(result.stdoutString(), QStringLiteral("price: € 5\n"));
    std::lock_guard guard(lock);
    // The first write ends in the middle of a character, so its two bytes must be held back until
    // the third arrives; decoding each piece alone would give replacement characters. The test
    // uses contains because both streams feed the same callback and their order is not fixed.
    EXPECT_TRUE(received.contains(QStringLiteral("price: € 5\n"))) << received.toStdString();
    EXPECT_FALSE(received.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(received.contains(QStringLiteral("note\n")));
}

TEST(ProcessRunner, LiveOutputSkipsBytesThatAreNotUtf8)
{
    QStringList chunks;
    VantoProcessOptions options;
    options.onOutput = [&](const QString &text) { chunks.append(text); };
    const VantoProcessResult result = shell(QStringLiteral("printf 'bad \\377'; sleep 0.3; printf 'good\\n'"), options);
    EXPECT_EQ(result.standardOutput, QByteArray("bad \xffgood\n"));
    // Live text drops the stray byte, unlike stdoutString(), which puts U+FFFD in its place. The
    // captured bytes still hold it, and the text after it must come through.
    EXPECT_FALSE(chunks.join(QString()).contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(chunks.join(QString()).endsWith(QStringLiteral("good\n")));
}

// The order is the bundle's resources, then the caller's folders, then PATH. The same name is
// placed in several of these at once, so the returned path shows which place won.
TEST(BinaryLocator, SearchOrder)
{
    TempHome home;
    const QString app = home.filePath(QStringLiteral("Tools.app"));
    const QString resources = app + QStringLiteral("/Contents/Resources");
    const QString extraA = home.filePath(QStringLiteral("extra-a"));
    const QString extraB = home.filePath(QStringLiteral("extra-b"));
    const QString pathA = home.filePath(QStringLiteral("path-a"));
    const QString pathB = home.filePath(QStringLiteral("path-b"));
    const auto tool = [](const QString &path, bool executable = true) {
        writeFile(path, "#!/bin/sh\n", executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    // The folder has to be there before the bundle is opened, since the result is dereferenced
    // without a check.
    QDir().mkpath(resources);
    const auto bundle = *Platform::Bundle::open(app);
    const QByteArray savedPath = qgetenv("PATH");
    // Besides the two real folders, PATH gets an empty entry in the middle, a relative one, and
    // another empty one from the trailing colon. A shell would read the empty ones as the current
    // folder.
    qputenv("PATH", (pathA + QStringLiteral("::relative-dir:") + pathB + QLatin1Char(':')).toUtf8());
    const auto locate = [&](const QString &name) {
        return VantoBinaryLocator::locate(name, bundle, {extraA, extraB});
    };

    // Bundle resources: "bin/" before the top.
    const QString inBin = tool(resources + QStringLiteral("/bin/vtool"));
    tool(resources + QStringLiteral("/vtool"));
    tool(extraA + QStringLiteral("/vtool"));
    EXPECT_EQ(locate(QStringLiteral("vtool")), inBin);
    // Removing the winner uncovers the next place in line, the top of the resources folder.
    QFile::remove(inBin);
    EXPECT_EQ(locate(QStringLiteral("vtool")), resources + QStringLiteral("/vtool"));

    // Extra folders in the given order, before PATH; a file that is not executable is passed over.
    tool(extraA + QStringLiteral("/xtool"), false);
    const QString inExtraB = tool(extraB + QStringLiteral("/xtool"));
    tool(pathA + QStringLiteral("/xtool"));
    // Three files carry the name: the one in extraA lacks the execute bit, and the one in pathA
    // comes too late, so extraB wins.
    EXPECT_EQ(locate(QStringLiteral("xtool")), inExtraB);

    // PATH in its order; a folder named like the tool is no executable.
    QDir().mkpath(pathA + QStringLiteral("/ptool"));
    const QString inPathB = tool(pathB + QStringLiteral("/ptool"));
    EXPECT_EQ(locate(QStringLiteral("ptool")), inPathB);
    const QString inPathA = tool(pathA + QStringLiteral("/qtool"));
    tool(pathB + QStringLiteral("/qtool"));
    EXPECT_EQ(locate(QStringLiteral("qtool")), inPathA);

    // Empty and relative PATH entries add no candidate: not even the current folder.
    const QString current = QDir::currentPath();
    // From here both relative-dir/rtool and rtool exist as seen from the current folder, so a
    // lookup that followed such entries would find one of them.
    QDir::setCurrent(home.path());
    tool(home.filePath(QStringLiteral("relative-dir/rtool")));
    tool(home.filePath(QStringLiteral("rtool")));
    EXPECT_FALSE(locate(QStringLiteral("rtool")));
    QDir::setCurrent(current);

    // The well-known system folders come after the caller's folders.
    EXPECT_EQ(locate(QStringLiteral("sh")), QStringLiteral("/usr/bin/sh"));
    // The changed PATH leads to no folder with an sh in it, so the hit above came from the system
    // folders; a copy in a caller's folder now takes precedence.
    tool(extraA + QStringLiteral("/sh"));
    EXPECT_EQ(locate(QStringLiteral("sh")), extraA + QStringLiteral("/sh"));

    EXPECT_FALSE(locate(QStringLiteral("no-such-tool-anywhere")));
    qunsetenv("PATH");
    // The qtool files are still on disk, but without PATH nothing leads to them. An unset PATH is
    // simply a miss, not an error.
    EXPECT_FALSE(locate(QStringLiteral("qtool")));
    qputenv("PATH", savedPath);
}

TEST(ProcessError, Descriptions)
{
    struct Case {
        VantoProcessError error;
        const char *english;
        const char *turkish;
    };
    // For a failed process the trimmed error output is the message, the same in both languages: "
    // \n denied \n" gives "denied". If nothing is left after trimming, the exit code is reported
    // instead, negative codes included. The missing tool and the cancellation have a Turkish text
    // of their own.
    const Case cases[] = {
        {VantoProcessError::binaryNotFound(QStringLiteral("codesign")), "Required executable 'codesign' was not found.",
         "Gerekli 'codesign' aracı bulunamadı."},
        {VantoProcessError::nonZeroExit(1, QStringLiteral("  \n denied \n")), "denied", "denied"},
        {VantoProcessError::nonZeroExit(2, QString()), "Process exited with code 2.", "Process exited with code 2."},
        {VantoProcessError::nonZeroExit(2, QStringLiteral(" \n\t ")), "Process exited with code 2.",
         "Process exited with code 2."},
        {VantoProcessError::nonZeroExit(-1, QString()), "Process exited with code -1.", "Process exited with code -1."},
        {VantoProcessError::cancelled(), "Operation cancelled.", "İşlem iptal edildi."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.localizedDescription(VantoLanguage::en), QString::fromUtf8(c.english));
        EXPECT_EQ(c.error.localizedDescription(VantoLanguage::tr), QString::fromUtf8(c.turkish));
        // The exception's what() gives the English text, which suits logs that should not depend
        // on the chosen language.
        EXPECT_STREQ(c.error.what(), c.english);
    }
    // Errors compare by value: equal code and text make two separate objects equal, and a
    // different code alone makes them differ.
    EXPECT_EQ(VantoProcessError::nonZeroExit(2, QStringLiteral("x")), VantoProcessError::nonZeroExit(2, QStringLiteral("x")));
    EXPECT_NE(VantoProcessError::nonZeroExit(2, QStringLiteral("x")), VantoProcessError::nonZeroExit(3, QStringLiteral("x")));
}
