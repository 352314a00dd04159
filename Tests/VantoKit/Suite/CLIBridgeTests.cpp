/*
 * Checks the bridge that turns suite commands into calls of sibling command-line tools. The first
 * two tests cover the pure steps, from envelope to arguments and from tool output to a one-line
 * summary. The others write small shell scripts into a temporary folder, pass it as an extra
 * search folder and run them as real processes. They look at exit code, both outputs, transport
 * and summary, including a missing tool, a file that cannot start, and tools that must be ended
 * after their time-out.
 */
#include "Support/SuiteTesting.h"

#include "VantoKit/Suite/VantoSuiteCLIBridge.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>

using namespace Qt::StringLiterals;
using SuiteTesting::readAll;
using SuiteTesting::writeTool;
using K = VantoSuiteCommandKind;

namespace {

// Rows differ only in kind and in the three optional values.
VantoSuiteCommandEnvelope envelope(K::Case kind, std::optional<qint32> pid = std::nullopt,
                                   std::optional<QString> name = std::nullopt,
                                   std::optional<QString> payload = std::nullopt)
{
    // The two apps are the same for all envelopes, whatever the kind. A bridge that picked its
    // tool from them and not from the kind's owner would therefore be caught.
    return {QUuid::createUuid(), QDateTime::currentDateTimeUtc(), VantoSuiteApp::thessin, VantoSuiteApp::dravon, kind,
            pid, std::move(name), std::move(payload)};
}

// A tool that writes its arguments, one per line, beside itself and prints `output`.
QString recordingTool(const QString &folder, const QString &name, const QByteArray &output)
{
    // In a script $0 is its own path, so the argument file lands next to the tool. The output sits
    // between single quotes and must not contain one; passing it through %s keeps percent signs
    // and backslashes from being interpreted.
    return writeTool(folder, name, "printf '%s\\n' \"$@\" > \"$0.args\"\nprintf '%s' '" + output + "'\n");
}

} // namespace

TEST(SuiteCLIBridge, InvocationsFollowTheirRules)
{
    // Stands for a refused command. An empty string would not do, because it could also mean a
    // call with no arguments.
    const QString none = u"<none>"_s;
    // For kill-tree the process identifier wins over the name, and the name over the payload. Text
    // that reads as a number is held to the same rule as an identifier: 1, +0 and a padded 1 are
    // refused, 4242 passes. Text starting with a dash is refused where it would be passed on to
    // the tool, since the tool could take it for an option.
    const struct {
        VantoSuiteCommandEnvelope envelope;
        // Joining hides where one argument ends: the question in the ask row looks the same
        // whether it is one argument or three. The run of the recording tool below checks the
        // boundaries for one call.
        QString expected;    // the arguments joined by spaces
    } cases[] = {
        {envelope(K::ramSmartOffload), u"offload --mode gentle --json"_s},
        {envelope(K::ramFreezePID, 4242, u"Safari"_s), u"freeze 4242 --json --name Safari"_s},
        {envelope(K::ramFreezePID, 1, u"Safari"_s), none},
        {envelope(K::ramFreezePID), none},
        {envelope(K::killProcessTree, 4242, u"name"_s), u"kill-tree 4242 --json"_s},
        {envelope(K::killProcessTree, std::nullopt, u"Safari"_s, u"Mail"_s), u"kill-tree Safari --json"_s},
        {envelope(K::killProcessTree, std::nullopt, std::nullopt, u"Mail"_s), u"kill-tree Mail --json"_s},
        {envelope(K::killProcessTree), none},
        // A name that is a process identifier the bus refuses.
        {envelope(K::killProcessTree, std::nullopt, u"1"_s), none},
        {envelope(K::killProcessTree, std::nullopt, u"+0"_s), none},
        {envelope(K::killProcessTree, std::nullopt, std::nullopt, u" 1 "_s), none},
        {envelope(K::killProcessTree, std::nullopt, u"4242"_s), u"kill-tree 4242 --json"_s},
        // Free text that would read as an option of the tool.
        {envelope(K::killProcessTree, std::nullopt, u"-9"_s), none},
        {envelope(K::mindAskPrompt, std::nullopt, std::nullopt, u"--delete-all"_s), none},
        {envelope(K::ramFreezePID, 4242, u"-v"_s), none},
        {envelope(K::mindAskPrompt, std::nullopt, std::nullopt, u"  what is new?  "_s), u"ask what is new? --json"_s},
        {envelope(K::mindAskPrompt, std::nullopt, u"name"_s, u" \n "_s), none},
        {envelope(K::focusToggleShield, std::nullopt, std::nullopt, u"  ON "_s), u"shield on --json"_s},
        {envelope(K::focusToggleShield, std::nullopt, std::nullopt, u"Enabled"_s), u"shield on --json"_s},
        {envelope(K::focusToggleShield, std::nullopt, std::nullopt, u"0"_s), u"shield off --json"_s},
        {envelope(K::focusToggleShield, std::nullopt, std::nullopt, u"2"_s), u"shield toggle --json"_s},
        {envelope(K::focusToggleShield, std::nullopt, std::nullopt, u"-x"_s), u"shield toggle --json"_s},
        {envelope(K::focusToggleShield), u"shield toggle --json"_s},
        {envelope(K::taskCompleteTask, std::nullopt, std::nullopt, u"T-12"_s), u"done T-12"_s},
        {envelope(K::taskRefreshFromFocus), u"status --json"_s},
        {envelope(K::musicNextTrack, 4242, u"n"_s, u"p"_s), none},
        {envelope(K::killOpenPorts, 4242, u"n"_s, u"p"_s), none},
        // The further siblings' shapes.
        {envelope(K::webSavePage, std::nullopt, u"Title"_s, u"https://example.com"_s),
         u"save https://example.com --json --title Title"_s},
        {envelope(K::webSavePage, std::nullopt, u"Title"_s), u"save --clipboard --json"_s},
        {envelope(K::deviceDisconnect), u"disconnect --all"_s},
        {envelope(K::deviceDisconnect, std::nullopt, u"Keyboard"_s), u"disconnect Keyboard"_s},
        {envelope(K::backupScanSnapshots), u"snapshots / --json"_s},
        {envelope(K::logsExport), u"export all"_s},
        {envelope(K::netSwitchTopology, std::nullopt, u"mesh"_s, u"fast"_s), u"topology mesh fast"_s},
        {envelope(K::netSwitchTopology, std::nullopt, std::nullopt, u"fast"_s), u"topology fast"_s},
        {envelope(K::dnsLookup, std::nullopt, u"example.com"_s), u"lookup example.com --limit 25 --json"_s},
        {envelope(K::boxStopContainer), u"stop --json"_s},
        // Path and SQL text: JSON, "::", or the name as the path.
        {envelope(K::dbRunQuery, std::nullopt, std::nullopt, uR"({"path": " /tmp/a.db ", "query": "select 1"})"_s),
         u"query /tmp/a.db select 1 --json"_s},
        {envelope(K::dbRunQuery, std::nullopt, std::nullopt, u" /tmp/a.db :: select 1 "_s), u"query /tmp/a.db select 1 --json"_s},
        {envelope(K::dbRunQuery, std::nullopt, u"/tmp/b.db"_s, u"select 2"_s), u"query /tmp/b.db select 2 --json"_s},
        {envelope(K::dbRunQuery, std::nullopt, u"/tmp/b.db"_s, uR"({"path": "/tmp/a.db"})"_s),
         uR"(query /tmp/b.db {"path": "/tmp/a.db"} --json)"_s},
        {envelope(K::dbRunQuery, std::nullopt, std::nullopt, u"select 2"_s), none},
        {envelope(K::dbRunQuery, std::nullopt, std::nullopt, u"-x.db :: select 2"_s), none},
    };
    // The shield rows are trimmed and compared without case, so a padded ON means on, while 2, -x
    // or nothing means toggle; -x does no harm there because the text itself is not passed on. For
    // a query, the payload is tried as JSON with path and query, then split at the double colon,
    // and last used whole with the name as path. JSON that lacks the query is therefore sent as
    // the query text itself.
    for (const auto &c : cases) {
        const std::optional<VantoSuiteCLIInvocation> call = VantoSuiteCLIBridge::invocation(c.envelope);
        EXPECT_EQ(call ? call->arguments.join(u' ') : none, c.expected)
            << c.envelope.kind.rawValue().toStdString() << " " << c.envelope.payload.value_or(QString()).toStdString();
        // Refused commands have no target to compare.
        if (call) {
            EXPECT_EQ(call->targetApp, c.envelope.kind.owner()) << "the owner's tool, not the envelope's target";
        }
    }
}

TEST(SuiteCLIBridge, SummaryOfTheToolsOutput)
{
    // A JSON object is searched for a text that is not empty, so the empty summary gives way to
    // the message, which wins over the error. An array is reported by its length. Otherwise the
    // first line that is not blank is used: from the error output if the tool failed and wrote
    // there, else from the standard output. With exit code 3 and no error text, the summary is
    // still taken from standard output. If both are empty, a sentence is made from the tool's name
    // and exit code.
    const struct {
        QString out, err;
        qint32 exitCode;
        QString expected;
    } cases[] = {
        {uR"({"summary": "", "message": "Freed 2 GB", "error": "no"})"_s, {}, 0, u"Freed 2 GB"_s},
        {uR"({"error": "Disk busy"})"_s, u"ignored"_s, 1, u"Disk busy"_s},
        {u"[1, 2, 3]"_s, {}, 0, u"kilnor-cli: 3 items"_s},
        {uR"({"count": 3})"_s, {}, 0, uR"({"count": 3})"_s},
        {u"\"just text\""_s, {}, 0, u"\"just text\""_s},
        {u" \t\nsecond line\nthird"_s, {}, 3, u"second line"_s},
        {u"out"_s, u"\r\n  first error  \r\nmore"_s, 2, u"first error"_s},
        {u"out"_s, u"err"_s, 0, u"out"_s},
        {u"\u2028one\u2029two"_s, {}, 0, u"one"_s},
        {{}, {}, 3, u"kilnor-cli exited with code 3."_s},
        {{}, {}, 0, u"kilnor-cli completed."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VantoSuiteCLIBridge::extractSummary(c.out, c.err, u"kilnor-cli"_s, c.exitCode), c.expected)
            << c.out.toStdString();
}

TEST(SuiteCLIBridge, RunsTheOwnersToolFromAnExtraFolder)
{
    // Sets the language to English, because some results below are translated sentences compared
    // word for word.
    LanguageEnvironment environment("en");
    const QString folder = environment.home().filePath(u"tools"_s);
    // The output has spaces in front and a line break behind; the standard output expected below
    // has neither, so it is trimmed before it is stored.
    const QString tool = recordingTool(folder, u"kilnor-cli"_s, R"(  {"summary": "Offloaded 2.1 GB", "freed": 2100}
)");
    const std::optional<VantoSuiteCommandResult> result =
        VantoSuiteCLIBridge::runCLI(envelope(K::ramSmartOffload), {folder}, 30);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded);
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(result->transport, VantoSuiteCommandTransport::cli(u"kilnor-cli"_s));
    EXPECT_EQ(result->summary, u"Offloaded 2.1 GB"_s);
    EXPECT_EQ(result->standardOutput, uR"({"summary": "Offloaded 2.1 GB", "freed": 2100})"_s);
    // One argument per line shows that the mode and its value arrive as separate arguments.
    EXPECT_EQ(readAll(tool + u".args"_s), QByteArray("offload\n--mode\ngentle\n--json\n"));

    // A failing tool: its own code, output and first error line.
    writeTool(folder, u"kilnor-cli"_s, "echo partial; echo 'swap is full' >&2; exit 4\n");
    // The raw form takes the app and the arguments directly and skips the envelope rules. The tool
    // writes to both outputs and fails, so the summary must come from the error output and not
    // from partial.
    const VantoSuiteCommandResult failed = VantoSuiteCLIBridge::runRawCLI(VantoSuiteApp::kilnor, {u"status"_s}, {folder}, 30);
    EXPECT_EQ(failed, (VantoSuiteCommandResult{false, 4, u"partial"_s, u"swap is full"_s,
                                               VantoSuiteCommandTransport::cli(u"kilnor-cli"_s), u"swap is full"_s}));

    // No tool for the kind's owner: no result from runCLI, the 127 result from runRawCLI.
    EXPECT_FALSE(VantoSuiteCLIBridge::runCLI(envelope(K::killAllFrozen), {folder}, 30));
    // 127 is the code shells use for a command that was not found. The result is still complete,
    // so callers of the raw form need not handle an empty one.
    EXPECT_EQ(VantoSuiteCLIBridge::runRawCLI(VantoSuiteApp::dravon, {}, {folder}, 30),
              (VantoSuiteCommandResult{false, 127, {}, u"Dravon CLI binary not found."_s,
                                       VantoSuiteCommandTransport::unavailable(), u"Dravon CLI is not installed."_s}));
    // The language changes between two calls in the same process, so the text must be looked up
    // when the result is made and not kept from the first call.
    environment.set("LANGUAGE", "tr");
    EXPECT_EQ(VantoSuiteCLIBridge::runRawCLI(VantoSuiteApp::dravon, {}, {folder}, 30).summary,
              u"Dravon CLI aracı kurulu değil."_s);
}

TEST(SuiteCLIBridge, OddOutputStillGivesASummary)
{
    LanguageEnvironment environment("en");
    const QString folder = environment.home().filePath(u"tools"_s);
    // In the first row two bytes are not valid UTF-8, and each becomes one replacement character
    // while the text around them survives. In the second, the broken tail keeps the whole output
    // from being read as JSON, so the first line is the summary, at its full length of 4,000,000
    // characters. The empty script marks the row whose file is overwritten below.
    const struct {
        QByteArray script;
        QString summary;
    } cases[] = {
        {"printf 'caf\\351 \\377ok\\n'\n", u"caf\uFFFD \uFFFDok"_s},
        // Four megabytes on one line, then a JSON-looking tail that is not JSON.
        {"head -c 4000000 /dev/zero | tr '\\0' x; printf '\\n{\"summary\":'\n", QString(4000000, u'x')},
        // Not a program the system can start.
        {{}, {}},
    };
    for (const auto &c : cases) {
        // Here the tool has the plain app name, without the ending used elsewhere, and is found
        // under it as well.
        const QString tool = writeTool(folder, u"kilnor"_s, c.script);
        if (c.script.isEmpty()) {
            // The block closes the file before the run, so the bytes are on disk and no open
            // writer stands in the way of starting it.
            QFile file(tool);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // The literal is split because E is a hexadecimal digit: written in one piece, the
            // escape would swallow it and change the first byte.
            file.write("\x7f" "ELF garbage");
        }
        const VantoSuiteCommandResult result = VantoSuiteCLIBridge::runRawCLI(VantoSuiteApp::kilnor, {}, {folder}, 30);
        if (c.script.isEmpty()) {
            // -1 marks a tool that did not start. The wording comes from the system, so the test
            // only asks that there is some and that summary and error output agree.
            EXPECT_EQ(result.exitCode, -1);
            EXPECT_FALSE(result.summary.isEmpty());
            EXPECT_EQ(result.summary, result.standardError);
        } else {
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.summary, c.summary);
        }
    }
}

// The watchdog ends a tool that outlives its time-out (0.2 s, raised to 1 s): one that sleeps,
// one that ignores the polite request, and one whose background child keeps its output open.
TEST(SuiteCLIBridge, TimeOutCancelsTheTool)
{
    LanguageEnvironment environment("en");
    const QString folder = environment.home().filePath(u"tools"_s);
    const QString pidFile = environment.home().filePath(u"tool.pid"_s);
    // Each script records its process number first; exec then keeps that number for the sleep that
    // replaces the shell. An ignored TERM stays ignored across exec, so the background child in
    // the third script survives a polite request and holds the output open.
    const QByteArray scripts[] = {
        "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n",
        "echo $$ > '" + pidFile.toUtf8() + "'\ntrap '' TERM\nwhile :; do sleep 1; done\n",
        "echo $$ > '" + pidFile.toUtf8() + "'\n(trap '' TERM; exec sleep 600) &\necho started\nexec sleep 600\n",
    };
    for (const QByteArray &script : scripts) {
        // Removes the number of the previous tool, so that a hang in this pass does not signal an
        // old process.
        QFile::remove(pidFile);
        writeTool(folder, u"kilnor-cli"_s, script);
        QElapsedTimer elapsed;
        elapsed.start();
        // Runs on another thread so that the test can give up waiting if the call never returns.
        auto run = std::async(std::launch::async, [&] {
            return VantoSuiteCLIBridge::runRawCLI(VantoSuiteApp::kilnor, {}, {folder}, 0.2);
        });
        // The negative number addresses the whole process group, background children included.
        // Killing must come before the failure is reported: FAIL leaves the function, and the
        // future's destructor waits for the call to finish, which could take as long as the
        // 600-second sleep.
        if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::kill(-readAll(pidFile).trimmed().toInt(), SIGKILL);    // a hang: end it, then fail
            run.wait();
            FAIL() << "the tool was not stopped: " << script.toStdString();
        }
        const VantoSuiteCommandResult result = run.get();
        EXPECT_GE(elapsed.elapsed(), 1000) << "shorter time-outs count as one second";
        EXPECT_FALSE(result.succeeded);
        // A cancelled tool has no exit code of its own, so it gets the same -1 as one that could
        // not start.
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_EQ(result.standardError, u"Operation cancelled."_s);
        // The third script had already printed a line, but the cancellation text takes its place
        // in the summary.
        EXPECT_EQ(result.summary, u"Operation cancelled."_s);
        EXPECT_EQ(result.transport, VantoSuiteCommandTransport::cli(u"kilnor-cli"_s));
    }
    // Time-outs no clock can hold are clamped before they are used.
    writeTool(folder, u"kilnor-cli"_s, "echo fine\n");
    // Converting such values to an integer is undefined in C++, so they must be brought into range
    // first. After clamping, each one, even -1, still has to leave the tool enough time to print
    // its line.
    for (const double timeout : {std::nan(""), -1.0, 1e300, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(VantoSuiteCLIBridge::runRawCLI(VantoSuiteApp::kilnor, {}, {folder}, timeout).summary, u"fine"_s);
}
