/*
 * Exercises the suite command bus from both ends. A sender turns a command into one JSON envelope
 * file per target app and a distributed notification, or runs the owner's command-line tool
 * instead; a reader peeks at or consumes the file. The fixture gives each test a temporary home
 * and a log, and small sibling bundles play the installed or running apps. Helper processes post
 * and observe notifications from outside the test process. Calls to execute go through a worker
 * thread, and a command must be consumed within the age limit the reader passes.
 */
#include "Support/SuiteTesting.h"

#include "Support/OwnProcessNamespace.h"

#include "VantoKit/KitProbe.h"
#include "Support/Programs.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Suite/VantoSuiteCLIBridge.h"
#include "VantoKit/Suite/VantoSuiteCommandBus.h"

#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using SuiteTesting::onWorker;
using SuiteTesting::readAll;
using K = VantoSuiteCommandKind;
using A = VantoSuiteApp;

namespace {

using SuiteTesting::haveSessionBus;

// An English-speaking temporary home with a log of its own.
class SuiteCommandBus : public ::testing::Test {
protected:
    // A sibling made here counts as installed and can be started by the bus. One made under
    // elsewhere() is found only while it runs, which lets a test have a running app that is not
    // installed.
    QString applications() const { return environment.home().filePath(u"Applications"_s); }
    QString elsewhere() const { return environment.home().filePath(u"elsewhere"_s); }
    QString logText() const { return QString::fromUtf8(readAll(logger.currentLogFile())); }

    // Declared before the logger because the logger's folder is built from environment.home().
    // Members are destroyed in reverse order, so the logger also goes before the home it writes
    // to.
    LanguageEnvironment environment{"en"};
    VantoAppLogger logger{u"SuiteTest"_s, environment.home().filePath(u"logs"_s), 1 << 20, 1, {}};
};

// Another process observing one distributed notification (Tests/Tools/notify-probe).
class NotificationObserver {
public:
    // Blocks for up to ten seconds until the probe prints "ready". Only then is it observing, so a
    // test must assert isReady() before it triggers the notification.
    explicit NotificationObserver(const QString &name)
    {
        m_process.start(TestPrograms::path(u"notify-probe"_s), {u"observe"_s, name, u"20000"_s});
        m_ready = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "ready";
    }
    // Waiting after the kill lets the child end before its QProcess is destroyed.
    ~NotificationObserver()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool isReady() const { return m_ready; }
    // Looks at buffered output first, because waitForReadyRead() reports only new data and would
    // time out on a line that has already arrived. What was printed is not compared.
    bool sawOne() { return m_process.canReadLine() || m_process.waitForReadyRead(10000); }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Lines a process prints, waited for with a deadline.
class LineReader {
public:
    explicit LineReader(QProcess &process) : m_process(process) {}
    // The first line from now on that `matches`, or an empty text after ten seconds.
    template <class Matches>
    QString waitFor(Matches matches)
    {
        // One deadline covers the whole call, so a process that keeps printing other lines cannot
        // extend the wait.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // Lines that do not match are dropped for good. Successive calls must therefore ask
            // for lines in the order the process prints them.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (matches(line))
                    return line;
            }
            // The lower bound of 1 keeps the timeout positive when the deadline runs out between
            // the loop test and this call; QProcess takes a negative timeout as waiting without
            // end.
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return {};
    }

private:
    // Only a reference is kept, so the process must outlive the reader.
    QProcess &m_process;
};

QJsonObject jsonOf(const QString &path) { return Json::parse(readAll(path)).toObject(); }

} // namespace

TEST_F(SuiteCommandBus, EnvelopesAreCompactJsonWithWholeSecondDates)
{
    // The 750 ms show that encoding cuts the fraction off: 10:00:00.750 becomes 10:00:00Z, where
    // rounding would give 10:00:01Z.
    const QDateTime at = QDateTime::fromString(u"2025-01-01T10:00:00.750Z"_s, Qt::ISODateWithMs);
    VantoSuiteCommandEnvelope envelope{QUuid::createUuid(), at, A::thessin, A::dravon, K::killOpenPorts, {}, {}, {}};
    const QByteArray bytes = envelope.encode();
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject json = Json::parse(bytes).toObject();
    // Unset optional fields are left out rather than written as null. QJsonObject returns its keys
    // sorted, so this list says nothing about their order in the bytes.
    EXPECT_EQ(json.keys(), (QStringList{u"id"_s, u"kind"_s, u"sourceApp"_s, u"targetApp"_s, u"timestamp"_s}));
    EXPECT_EQ(json.value(u"timestamp"_s), u"2025-01-01T10:00:00Z"_s);
    EXPECT_EQ(json.value(u"id"_s).toString(), envelope.id.toString(QUuid::WithoutBraces).toUpper());
    // Inside the envelope an app goes by its capitalised name, while file and notification names
    // use the lower-case form, as in kilnor-cmd.json.
    EXPECT_EQ(json.value(u"sourceApp"_s), u"Thessin"_s);
    EXPECT_EQ(json.value(u"kind"_s), u"killOpenPorts"_s);

    // The decoded time has lost its fraction, so the original must drop the same 750 ms before the
    // two can be equal.
    envelope.timestamp = at.addMSecs(-750);
    EXPECT_EQ(VantoSuiteCommandEnvelope::decode(bytes), envelope);
    // With the three optional fields set, the round trip covers them too. The quotes in the
    // payload must be escaped on the way out and restored on the way in.
    envelope.targetPID = 4242;
    envelope.targetName = u"Safari"_s;
    envelope.payload = u"{\"a\": 1}"_s;
    EXPECT_EQ(VantoSuiteCommandEnvelope::decode(envelope.encode()), envelope);
}

// Runs each sample through a peek and a consume with a fixed clock and a 25 second limit. Both
// must agree on whether it is delivered, but only the consume may remove the file.
TEST_F(SuiteCommandBus, PendingEnvelopesAreReadStrictlyAndAlwaysConsumed)
{
    const QString base = environment.home().filePath(u"telemetry"_s);
    const VantoSuiteCommandBus bus(base, &logger);
    EXPECT_EQ(bus.commandsDirectory(), base + u"/Commands"_s);
    EXPECT_EQ(bus.envelopePath(A::kilnor), base + u"/Commands/kilnor-cmd.json"_s);
    // Without a base folder the bus falls back to a fixed path under the user's data home, which
    // here lies inside the temporary home.
    EXPECT_EQ(VantoSuiteCommandBus(std::nullopt, &logger).commandsDirectory(),
              environment.home().dataHome() + u"/Tavenmoor/SuiteTelemetry/Commands"_s);
    EXPECT_EQ(VantoSuiteCommandBus::notificationName(A::kilnor), u"com.tavenmoor.suite.command.kilnor"_s);
    EXPECT_EQ(VantoSuiteCLIBridge::dataChangedNotificationName(A::kilnor), u"com.tavenmoor.suite.datachanged.kilnor"_s);

    const QDateTime now = QDateTime::fromString(u"2025-01-01T10:00:00Z"_s, Qt::ISODate);
    // Builds the JSON by hand so that values the encoder would not produce can be tried. The text
    // in `extra` goes in just before the closing brace and must bring its own leading comma.
    const auto file = [&](const QString &timestamp, const QString &target, const QString &extra) {
        return (uR"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","timestamp":")"_s + timestamp +
                uR"(","sourceApp":"Thessin","targetApp":")"_s + target + uR"(","kind":"ramToggleHUD")"_s + extra + u"}"_s)
            .toUtf8();
    };
    const QString at = u"2025-01-01T10:00:00Z"_s;
    // The limit is inclusive and holds in both directions: against 10:00:00, 09:59:35 is 25 s old
    // and passes, while 09:59:34 is 26 s old and fails. An offset is converted first, so
    // 12:00:00+02:00 is the same instant as 10:00:00Z. App and kind names must match in case, and
    // the 70000 character payload alone exceeds the 65536 bytes of 64 KiB.
    const struct {
        const char *what;
        QByteArray content;
        bool delivered;
    } cases[] = {
        {"a plain envelope", file(at, u"Kilnor"_s, {}), true},
        {"25 s old", file(u"2025-01-01T09:59:35Z"_s, u"Kilnor"_s, {}), true},
        {"25 s ahead", file(u"2025-01-01T10:00:25Z"_s, u"Kilnor"_s, {}), true},
        {"an offset zone", file(u"2025-01-01T12:00:00+02:00"_s, u"Kilnor"_s, {}), true},
        {"extra keys", file(at, u"Kilnor"_s, u",\"priority\":3"_s), true},
        {"a process to act on", file(at, u"Kilnor"_s, u",\"targetPID\":4242"_s), true},
        {"26 s old", file(u"2025-01-01T09:59:34Z"_s, u"Kilnor"_s, {}), false},
        {"26 s ahead", file(u"2025-01-01T10:00:26Z"_s, u"Kilnor"_s, {}), false},
        {"a fraction of a second", file(u"2025-01-01T10:00:00.5Z"_s, u"Kilnor"_s, {}), false},
        {"no zone", file(u"2025-01-01T10:00:00"_s, u"Kilnor"_s, {}), false},
        {"another target", file(at, u"Dravon"_s, {}), false},
        {"an unknown target", file(at, u"kilnor"_s, {}), false},
        {"an unknown kind", file(at, u"Kilnor"_s, {}).replace("ramToggleHUD", "ramtogglehud"), false},
        {"a missing kind", file(at, u"Kilnor"_s, {}).replace(R"(,"kind":"ramToggleHUD")", ""), false},
        {"a refused process", file(at, u"Kilnor"_s, u",\"targetPID\":1"_s), false},
        {"process zero", file(at, u"Kilnor"_s, u",\"targetPID\":0"_s), false},
        {"a process beyond 32 bits", file(at, u"Kilnor"_s, u",\"targetPID\":4294967297"_s), false},
        {"a process as text", file(at, u"Kilnor"_s, u",\"targetPID\":\"12\""_s), false},
        {"not JSON", "kind=ramToggleHUD", false},
        {"a list", "[]", false},
        {"more than 64 KiB", file(at, u"Kilnor"_s, u",\"payload\":\""_s + QString(70000, u'a') + u"\""_s), false},
    };
    for (const auto &c : cases) {
        // Every sample is stored at Kilnor's path, even the one addressed to Dravon, so the target
        // written inside the envelope has to be checked as well as the file name.
        Platform::writeFileAtomically(bus.envelopePath(A::kilnor), c.content);
        EXPECT_EQ(bus.peekPendingCommand(A::kilnor, now, 25).has_value(), c.delivered) << c.what;
        EXPECT_TRUE(QFile::exists(bus.envelopePath(A::kilnor))) << c.what << ": a peek leaves the file";
        // The peek has to come first, since the consume deletes the file. It does so for refused
        // samples too, so a bad envelope is not met again at the next read.
        EXPECT_EQ(bus.consumePendingCommand(A::kilnor, now, 25).has_value(), c.delivered) << c.what;
        EXPECT_FALSE(QFile::exists(bus.envelopePath(A::kilnor))) << c.what << ": a consume removes the file";
    }
    // The loop's last consume left no file, so this covers the empty case, which gives no value.
    EXPECT_FALSE(bus.consumePendingCommand(A::kilnor, now, 25)) << "nothing pending";
}

TEST_F(SuiteCommandBus, RefusedProcessIdentifiersWriteNothing)
{
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    // Dravon is running throughout, so the refusals below cannot be put down to a missing target.
    const auto process = SuiteTesting::start(SuiteTesting::makeSibling(elsewhere(), u"Dravon"_s, u"com.tavenmoor.dravon"_s),
                                             u"Dravon"_s);
    // Zero, one and a negative number are refused before anything is dispatched, with exit code 2.
    // The same rule applies to execute and send.
    for (const qint32 pid : {0, 1, -5}) {
        const VantoSuiteCommandResult result = onWorker([&] {
            return bus.execute(K::killInspectPID, A::thessin, A::dravon, pid, {}, {}, true, true, {}, 45);
        });
        EXPECT_EQ(result, (VantoSuiteCommandResult{false, 2, {}, u"Invalid target PID."_s,
                                                   VantoSuiteCommandTransport::unavailable(), u"Invalid target process ID."_s}));
        EXPECT_FALSE(bus.send(K::killInspectPID, A::thessin, A::dravon, pid, {}, {}, true, true)) << pid;
    }
    // Not even the folder may appear, which shows that the identifier is checked before any
    // envelope is prepared.
    EXPECT_FALSE(QFileInfo::exists(bus.commandsDirectory()));
}

// With a Dravon running, an openUI command becomes Dravon's envelope and its notification,
// seen by a process of its own.
TEST_F(SuiteCommandBus, ExecuteDispatchesToARunningSibling)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    const auto process = SuiteTesting::start(SuiteTesting::makeSibling(elsewhere(), u"Dravon"_s, u"com.tavenmoor.dravon"_s),
                                             u"Dravon"_s);
    // The observer must be up before the command goes out. The envelope file waits for a reader,
    // but a notification reaches only those already observing.
    NotificationObserver observer(u"com.tavenmoor.suite.command.dravon"_s);
    ASSERT_TRUE(observer.isReady());

    const VantoSuiteCommandResult result = onWorker([&] {
        return bus.execute(K::killOpenPorts, A::thessin, A::dravon, {}, {}, {}, true, true, {}, 45);
    });
    EXPECT_EQ(result, (VantoSuiteCommandResult{true, 0, {}, {}, VantoSuiteCommandTransport::liveDaemonSilentIPC(),
                                               u"Dispatched killOpenPorts to Dravon."_s}));
    // The path is spelled out instead of taken from envelopePath(), so a change of location fails
    // here even if the bus stays consistent with itself.
    const QString envelopeFile = environment.home().dataHome() + u"/Tavenmoor/SuiteTelemetry/Commands/dravon-cmd.json"_s;
    const QJsonObject json = jsonOf(envelopeFile);
    EXPECT_EQ(json.keys(), (QStringList{u"id"_s, u"kind"_s, u"sourceApp"_s, u"targetApp"_s, u"timestamp"_s}));
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"_s)
                    .match(json.value(u"timestamp"_s).toString()).hasMatch());
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_s)
                    .match(json.value(u"id"_s).toString()).hasMatch());
    EXPECT_EQ(json.value(u"targetApp"_s), u"Dravon"_s);
    EXPECT_TRUE(observer.sawOne());

    // A second command before Dravon reads: only the later one waits.
    const VantoSuiteCommandResult second = onWorker([&] {
        // Both flags are false and the command still succeeds, because a target that already runs
        // does not have to be started.
        return bus.execute(K::killOpenStartup, A::thessin, A::dravon, 4242, u"Safari"_s, {}, false, false, {}, 45);
    });
    EXPECT_TRUE(second.succeeded);
    // Each target has a single envelope file, so the second command replaced the first. The real
    // clock is used here, so this line must be reached within 25 seconds of the second execute.
    const auto pending = bus.consumePendingCommand(A::dravon, QDateTime::currentDateTimeUtc(), 25);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->kind, K::killOpenStartup);
    EXPECT_EQ(pending->targetPID, 4242);
    EXPECT_EQ(pending->targetName, u"Safari"_s);
}

TEST_F(SuiteCommandBus, ExecuteStartsAnInstalledSiblingOnlyWhenAsked)
{
    if (!OwnProcessNamespace::enter())
        return;    // which siblings run must not depend on other tests
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    const QString bundle = SuiteTesting::makeSibling(applications(), u"Dravon"_s, u"com.tavenmoor.dravon"_s);
    const QString envelopeFile = bus.envelopePath(A::dravon);

    const VantoSuiteCommandResult refused = onWorker([&] {
        // The first of the two flags allows the bus to start the target. With it false the
        // installed bundle stays closed, the command fails with exit code 1, and no envelope is
        // left behind for a later start.
        return bus.execute(K::killOpenPorts, A::thessin, A::dravon, {}, {}, {}, false, true, {}, 45);
    });
    EXPECT_EQ(refused, (VantoSuiteCommandResult{false, 1, {}, u"Dravon is not installed or unavailable."_s,
                                                VantoSuiteCommandTransport::unavailable(), u"Dravon is not installed."_s}));
    EXPECT_FALSE(QFile::exists(envelopeFile));

    // Must be set before the launch so that the started fixture app inherits it.
    environment.set(FixtureApps::exitStatusVariable, "0");    // record the start, then end
    const VantoSuiteCommandResult launched = onWorker([&] {
        return bus.execute(K::killOpenPorts, A::thessin, A::dravon, {}, {}, {}, true, true, {}, 45);
    });
    // The summary is the same as for a running target; only the transport tells that the app had
    // to be started.
    EXPECT_EQ(launched, (VantoSuiteCommandResult{true, 0, {}, {}, VantoSuiteCommandTransport::guiLaunch(),
                                                 u"Dispatched killOpenPorts to Dravon."_s}));
    EXPECT_EQ(jsonOf(envelopeFile).value(u"kind"_s), u"killOpenPorts"_s);
    // Counted before the next send, which is also allowed to start Dravon and could add a launch
    // of its own.
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle)).size(), 1);
    EXPECT_TRUE(bus.send(K::killToggleQuickHUD, A::thessin, A::dravon, {}, {}, {}, true, false));
    EXPECT_FALSE(bus.send(K::ramToggleHUD, A::thessin, A::kilnor, {}, {}, {}, true, false)) << "Kilnor is not installed";
}

TEST_F(SuiteCommandBus, HeadlessKindWithoutToolGoesSilentlyToARunningTarget)
{
    if (!OwnProcessNamespace::enter())
        return;    // which siblings run must not depend on other tests
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    // The same call runs before and after Pellory starts, so the running state alone accounts for
    // the two different results.
    const auto execute = [&] {
        return onWorker([&] { return bus.execute(K::musicNextTrack, A::thessin, A::pellory, {}, {}, {}, true, true, {}, 45); });
    };
    // With neither a tool nor a running app there is no route left. The exit code 127 is the one
    // shells use for a command that was not found.
    EXPECT_EQ(execute(), (VantoSuiteCommandResult{false, 127, {}, u"Pellory CLI is unavailable and Pellory is not running."_s,
                                                  VantoSuiteCommandTransport::unavailable(),
                                                  u"Pellory CLI not found and app is not running in background."_s}));
    EXPECT_FALSE(bus.send(K::musicNextTrack, A::thessin, A::pellory, {}, {}, {}, true, true));

    const auto process = SuiteTesting::start(SuiteTesting::makeSibling(elsewhere(), u"Pellory"_s, u"com.tavenmoor.pellory"_s),
                                             u"Pellory"_s);
    EXPECT_EQ(execute(), (VantoSuiteCommandResult{true, 0, {}, {}, VantoSuiteCommandTransport::liveDaemonSilentIPC(),
                                                  u"Sent musicNextTrack silently to running Pellory."_s}));
    // Consuming here clears the file, so the envelope found by the last peek can only come from
    // the send in between.
    EXPECT_EQ(bus.consumePendingCommand(A::pellory, QDateTime::currentDateTimeUtc(), 25)->kind, K::musicNextTrack);
    EXPECT_TRUE(bus.send(K::musicNextTrack, A::thessin, A::pellory, {}, {}, {}, false, false));
    EXPECT_TRUE(bus.peekPendingCommand(A::pellory, QDateTime::currentDateTimeUtc(), 25));
}

// A headless kind sent to Dravon runs its owner Kilnor's tool, in the background, and the
// outcome lands in the log.
TEST_F(SuiteCommandBus, SendRunsTheOwnersToolInTheBackground)
{
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    // The script first writes its arguments, one per line, to a file beside itself and then prints
    // a JSON summary. The bus has to pick the summary out of that output for the log.
    const QString tool = SuiteTesting::writeTool(environment.home().filePath(u".local/bin"_s), u"kilnor-cli"_s,
                                                 "printf '%s\\n' \"$@\" > \"$0.args\"\necho '{\"summary\":\"Offloaded 3 GB\"}'\n");
    EXPECT_TRUE(bus.send(K::ramSmartOffload, A::thessin, A::dravon, {}, {}, {}, false, false));
    // The send returns before the tool has finished, so the log is polled. Once the summary is
    // there the arguments file is complete, because the script writes it first.
    EXPECT_TRUE(eventually([&] { return logText().contains(u"Offloaded 3 GB"_s); })) << logText().toStdString();
    // The log names the app the command was addressed to, although the tool that ran belongs to
    // Kilnor.
    EXPECT_TRUE(logText().contains(u"ramSmartOffload for Dravon"_s));
    EXPECT_EQ(readAll(tool + u".args"_s), QByteArray("offload\n--mode\ngentle\n--json\n"));
    EXPECT_FALSE(QFileInfo::exists(bus.commandsDirectory())) << "a tool ran: no envelope";
}

TEST_F(SuiteCommandBus, AFailedEnvelopeWriteIsLoggedWithItsCause)
{
    const QString base = environment.home().filePath(u"telemetry"_s);
    // A plain file at the base path makes it impossible to create the Commands folder below it, so
    // every envelope write in this test fails.
    Platform::writeFileAtomically(base, "a file where the folder should be");
    const VantoSuiteCommandBus bus(base, &logger);
    const auto process = SuiteTesting::start(SuiteTesting::makeSibling(elsewhere(), u"Pellory"_s, u"com.tavenmoor.pellory"_s),
                                             u"Pellory"_s);
    const VantoSuiteCommandResult silent = onWorker([&] {
        return bus.execute(K::musicNextTrack, A::thessin, A::pellory, {}, {}, {}, true, true, {}, 45);
    });
    // The transport still names the silent route, because that route was chosen and only the write
    // failed.
    EXPECT_EQ(silent, (VantoSuiteCommandResult{false, 1, {}, u"Failed to enqueue silent IPC command."_s,
                                               VantoSuiteCommandTransport::liveDaemonSilentIPC(),
                                               u"Failed to send command to Pellory."_s}));
    const VantoSuiteCommandResult window = onWorker([&] {
        // An openUI kind ends differently on the same failed write: the result speaks of a missing
        // install, since Pellory runs from elsewhere(). The real cause is then found only in the
        // log.
        return bus.execute(K::killOpenPorts, A::thessin,
                           A::pellory, {}, {}, {}, true, true, {}, 45);
    });
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(window.summary, u"Pellory is not installed."_s);
    EXPECT_TRUE(logText().contains(u"Could not write the command envelope for Pellory: "_s)) << logText().toStdString();
    EXPECT_TRUE(logText().contains(u"Could not create the folder"_s)) << logText().toStdString();
}

// A Kilnor in another process (kit-probe inside Kilnor.app) takes the envelope that waited for
// its start, then one announced while it runs, and hears Kilnor's data-changed announcement.
TEST_F(SuiteCommandBus, AListenerInAnotherProcessConsumesItsEnvelopes)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    // The probe is placed inside a Kilnor bundle with Kilnor's identifier, so that its process is
    // taken for a running Kilnor.
    const QString probe = KitProbe::installInBundle(elsewhere(), u"Kilnor"_s, u"Kilnor"_s,
                                                    {{u"CFBundleIdentifier"_s, u"com.tavenmoor.kilnor"_s}});
    ASSERT_FALSE(probe.isEmpty());
    // Queued before the listener exists, so the envelope can only be picked up by the read at
    // start-up.
    ASSERT_TRUE(bus.enqueue({QUuid::createUuid(), QDateTime::currentDateTimeUtc(), A::thessin, A::kilnor,
                             K::ramOpenDiskLab, {}, {}, u"waiting"_s}));

    QProcess listener;
    listener.start(probe, {u"suite-listen"_s, u"Kilnor"_s, u"--for"_s, u"30000"_s});
    LineReader lines(listener);
    ASSERT_EQ(lines.waitFor([](const QString &line) { return line == u"ready"_s; }), u"ready"_s);
    const QString waiting = lines.waitFor([](const QString &line) { return line.startsWith(u"command "_s); });
    ASSERT_FALSE(waiting.isEmpty()) << "the start-up consume";
    // "command " is eight characters long, and the rest of the line is the envelope's JSON.
    EXPECT_EQ(VantoSuiteCommandEnvelope::decode(waiting.mid(8).toUtf8()).payload, u"waiting"_s);
    EXPECT_FALSE(QFile::exists(bus.envelopePath(A::kilnor)));

    // The send below may not start anything, so it depends on Kilnor being seen as running.
    ASSERT_TRUE(A(A::kilnor).isRunning());
    EXPECT_TRUE(bus.send(K::ramToggleHUD, A::thessin, A::kilnor, {}, {}, u"show"_s, false, false));
    const QString announced = lines.waitFor([](const QString &line) { return line.startsWith(u"command "_s); });
    ASSERT_FALSE(announced.isEmpty());
    const VantoSuiteCommandEnvelope received = VantoSuiteCommandEnvelope::decode(announced.mid(8).toUtf8());
    EXPECT_EQ(received.kind, K::ramToggleHUD);
    EXPECT_EQ(received.sourceApp, A::thessin);
    EXPECT_EQ(received.payload, u"show"_s);
    // The other process removes the file in its own time, so its absence is polled for.
    EXPECT_TRUE(eventually([&] { return !QFile::exists(bus.envelopePath(A::kilnor)); }));

    VantoSuiteCLIBridge::postDataChanged(A::kilnor);
    EXPECT_EQ(lines.waitFor([](const QString &line) { return line == u"data changed"_s; }), u"data changed"_s);
    listener.kill();
    listener.waitForFinished();
}

TEST_F(SuiteCommandBus, ObserversInThisProcessRunOnTheMainThread)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    const VantoSuiteCommandBus bus(std::nullopt, &logger);
    const auto envelope = [](const QString &payload) {
        return VantoSuiteCommandEnvelope{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), A::thessin, A::sorrelin,
                                         K::pulseToggleHUD, {}, {}, payload};
    };
    // Observers are called on the main thread, which is the one running this test. Events must be
    // processed between checks, or the callbacks would not get a chance to run.
    const auto pump = [](auto condition) {
        return eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    };
    // These are captured by reference and declared before the tokens. If an assertion leaves the
    // test early, the tokens are destroyed first and no callback can touch a dead variable.
    QList<QThread *> threads;
    QStringList received;
    int changes = 0;
    ASSERT_TRUE(bus.enqueue(envelope(u"before"_s)));
    // The returned token keeps the observation alive, so it must be held for as long as envelopes
    // are expected.
    VantoSuiteObserverToken listening = bus.startListening(A::sorrelin, [&](const VantoSuiteCommandEnvelope &e) {
        threads.append(QThread::currentThread());
        received.append(e.payload.value_or(QString()));
    });
    VantoSuiteObserverToken observing = VantoSuiteCommandBus::observeDataChanged(A::sorrelin, [&] {
        threads.append(QThread::currentThread());
        ++changes;
    });
    ASSERT_TRUE(pump([&] { return received.size() == 1; })) << "the start-up consume";

    // Announced from a worker of this process, and from another process.
    ASSERT_TRUE(bus.enqueue(envelope(u"announced"_s)));
    // The notification carries no envelope; it only prompts the listener to read the file, which
    // therefore has to be written first.
    onWorker([] {
        Platform::DistributedNotificationCenter::post(u"com.tavenmoor.suite.command.sorrelin"_s);
        return 0;
    });
    // The other spelling is another notification; it comes first, so the one that counts
    // arrives after it.
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.dataChanged.sorrelin"_s});
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.datachanged.sorrelin"_s});
    // Exactly one change is expected from the two posts, because notification names are compared
    // with their case.
    ASSERT_TRUE(pump([&] { return received.size() == 2 && changes == 1; }));
    EXPECT_EQ(received, (QStringList{u"before"_s, u"announced"_s}));
    // Both callbacks add to this list, so envelopes and data changes are checked alike.
    for (QThread *thread : std::as_const(threads))
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());

    // Once the tokens are gone, nothing more is handed over: a last notification, observed
    // apart, arrives after the ones that no longer count.
    listening.reset();
    observing.reset();
    QObject sentinelContext;
    bool sentinel = false;
    ASSERT_TRUE(Platform::DistributedNotificationCenter::instance().observe(
        u"com.tavenmoor.test.sentinel"_s, &sentinelContext, [&](const QString &) { sentinel = true; }));
    ASSERT_TRUE(bus.enqueue(envelope(u"late"_s)));
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.command.sorrelin"_s});
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.datachanged.sorrelin"_s});
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.test.sentinel"_s});
    ASSERT_TRUE(pump([&] { return sentinel; }));
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(changes, 1);
    // The late envelope is still in place, so its notification found no listener that would
    // consume it.
    EXPECT_TRUE(QFile::exists(bus.envelopePath(A::sorrelin)));
}
