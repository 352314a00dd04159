/*
 * Turns a suite command into a call of the owning application's command-line tool, runs it under a
 * time limit and condenses its output into one summary line. invocation cleans the envelope's
 * values and lets the command's rule shape the arguments; runCLI then finds the tool and
 * runExecutable runs it. An empty optional means that no call could be built or no tool was found,
 * whereas a run that fails still yields a result. runRawCLI takes finished arguments instead of a
 * rule and reports an absent tool as a result too.
 */
#include "VantoKit/Suite/VantoSuiteCLIBridge.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace VantoSuiteCLIBridge {
namespace {

// The tool's arguments as a rule builds them. Free text that begins with "-" would reach the
// tool as one of its options, so it refuses the whole invocation.
class Arguments {
public:
    explicit Arguments(std::string_view word) { words(word); }

    // Words of the rule, separated by spaces.
    void words(std::string_view text)
    {
        // Empty parts are dropped, so an empty tail adds no argument and can be appended without a
        // check. Free text must go through text instead, because it would be split at its spaces
        // here.
        m_arguments.append(QString::fromLatin1(text.data(), qsizetype(text.size())).split(u' ', Qt::SkipEmptyParts));
    }
    // A word the bridge made itself (a number, a toggle word).
    void add(const QString &word) { m_arguments.append(word); }
    // The value stays a single argument whatever spaces it holds.
    void text(const QString &value)
    {
        if (value.startsWith(u'-'))
            m_refused = true;
        m_arguments.append(value);
    }
    std::optional<QStringList> result() const
    {
        return m_refused ? std::nullopt : std::optional<QStringList>(m_arguments);
    }

private:
    QStringList m_arguments;
    // Once set it stays set: one refused text voids the call even when later ones are fine.
    bool m_refused = false;
};

// Trimmed; empty counts as absent.
std::optional<QString> present(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The order of the parameters is the precedence; the rule shapes differ in which of payload and
// name they pass first.
std::optional<QString> either(const std::optional<QString> &first, const std::optional<QString> &second)
{
    return first ? first : second;
}

// The outcome is one of three fixed words, so it can be added without the check for free text.
// "Enabled" gives "on"; an absent or unknown word such as "maybe" gives "toggle".
QString normalizeToggleAction(const std::optional<QString> &value)
{
    if (!value)
        return u"toggle"_s;
    const QString word = value->toLower();
    for (const char *on : {"on", "enable", "enabled", "true", "1"})
        if (word == QLatin1String(on))
            return u"on"_s;
    for (const char *off : {"off", "disable", "disabled", "false", "0"})
        if (word == QLatin1String(off))
            return u"off"_s;
    return u"toggle"_s;
}

// The first of the keys whose value is a text, trimmed.
QString textUnder(const QJsonObject &object, const char *key, const char *otherKey)
{
    // The first text ends the search even when it is empty: with "path" empty and "file" filled
    // the result is empty, which the caller treats as no path.
    for (const char *name : {key, otherKey})
        if (const QJsonValue value = object.value(QLatin1String(name)); value.isString())
            return value.toString().trimmed();
    return {};
}

// Tries three forms in turn: a JSON object, "path::sql", and the target name as path with the
// whole payload as SQL. A form that leaves either half empty falls through to the next.
std::optional<std::pair<QString, QString>> parsePathAndSQL(const std::optional<QString> &payload,
                                                           const std::optional<QString> &targetName)
{
    if (!payload)
        return std::nullopt;
    if (payload->startsWith(u'{')) {
        try {
            const QJsonValue parsed = Json::parse(payload->toUtf8());
            if (parsed.isObject()) {
                const QString path = textUnder(parsed.toObject(), "path", "file");
                const QString sql = textUnder(parsed.toObject(), "sql", "query");
                if (!path.isEmpty() && !sql.isEmpty())
                    return std::pair(path, sql);
            }
        } catch (const Json::DecodeError &) {
            // Not JSON after all: the plain forms below.
        }
    }
    // Only the first "::" separates, so later ones stay in the SQL: "a.db::select x::text" gives
    // "a.db" and "select x::text".
    if (const qsizetype split = payload->indexOf(u"::"); split >= 0) {
        const QString path = payload->left(split).trimmed();
        const QString sql = payload->mid(split + 2).trimmed();
        if (!path.isEmpty() && !sql.isEmpty())
            return std::pair(path, sql);
    }
    if (targetName)
        return std::pair(*targetName, *payload);
    return std::nullopt;
}

// A name the tool would take for a process identifier that the bus refuses (1 and below).
bool namesRefusedProcess(const QString &text)
{
    // "1", "0" and "-5" are refused; "12" passes, and so does a name, because it does not parse as
    // a number.
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    return isNumber && number <= 1;
}

// Lays out the call as the rule's word, then its values, then its tail. Cases that break share the
// tail appended at the end; cases that place the tail themselves must return, or it would appear
// twice. Payload and name are expected trimmed, and absent rather than empty, as invocation passes
// them.
std::optional<QStringList> arguments(const VantoSuiteCLIRule &rule, const std::optional<QString> &payload,
                                     const std::optional<QString> &name, std::optional<qint32> pid)
{
    using Shape = VantoSuiteCLIRule::Shape;
    Arguments list(rule.word);
    switch (rule.shape) {
    case Shape::none:
        return std::nullopt;
    case Shape::fixed:
        break;
    case Shape::toggle:
        list.add(normalizeToggleAction(payload));
        break;
    case Shape::payload:
        if (!payload)
            return std::nullopt;
        list.text(*payload);
        break;
    case Shape::payloadOrName:
    case Shape::nameOrPayload: {
        const std::optional<QString> value = rule.shape == Shape::payloadOrName ? either(payload, name) : either(name, payload);
        if (!value)
            return std::nullopt;
        list.text(*value);
        break;
    }
    // With name "a" and payload "b" the call is word, a, tail, b. With only one of them it is
    // word, that value, tail, so a lone payload is not repeated.
    case Shape::nameOrPayloadThenPayload:
        if (!name && !payload)
            return std::nullopt;
        list.text(*either(name, payload));
        list.words(rule.tail);
        if (name && payload)
            list.text(*payload);
        return list.result();
    case Shape::optionalPayloadOrName:
    case Shape::optionalNameOrPayload:
        if (const std::optional<QString> value =
                rule.shape == Shape::optionalPayloadOrName ? either(payload, name) : either(name, payload))
            list.text(*value);
        break;
    case Shape::payloadOrDefault:
        // The fallback goes in as one argument here, unlike the other shapes, which split theirs
        // into words.
        list.text(payload.value_or(QString::fromLatin1(rule.fallback.data(), qsizetype(rule.fallback.size()))));
        break;
    case Shape::payloadTitledByName:
        // Without a payload the fallback stands alone: neither the tail nor a title follows, even
        // when a name was given.
        if (!payload) {
            list.words(rule.fallback);
            return list.result();
        }
        list.text(*payload);
        list.words(rule.tail);
        if (name) {
            list.words("--title");
            list.text(*name);
        }
        return list.result();
    case Shape::payloadOrNameElseAll:
        if (const std::optional<QString> value = either(payload, name))
            list.text(*value);
        else
            list.words(rule.fallback);
        break;
    case Shape::pathAndSQL: {
        const auto pathAndSQL = parsePathAndSQL(payload, name);
        if (!pathAndSQL)
            return std::nullopt;
        // Both halves are free text, so SQL that opens with a "--" comment refuses the call.
        list.text(pathAndSQL->first);
        list.text(pathAndSQL->second);
        break;
    }
    // Needs a real process number; a name alone is not enough. 42 with the name "x" gives word,
    // 42, tail, --name, x.
    case Shape::processWithName:
        if (!pid)
            return std::nullopt;
        list.add(QString::number(*pid));
        list.words(rule.tail);
        if (name) {
            list.words("--name");
            list.text(*name);
        }
        return list.result();
    case Shape::processTree:
        if (pid) {
            list.add(QString::number(*pid));
        } else {
            const std::optional<QString> value = either(name, payload);
            // The text may itself be a number, so it gets the same lower bound as the envelope's
            // process number; otherwise a name of "1" would get past that bound.
            if (!value || namesRefusedProcess(*value))
                return std::nullopt;
            list.text(*value);
        }
        break;
    }
    list.words(rule.tail);
    return list.result();
}

// Shorter than a second counts as a second; NaN too; more than a day as a day.
std::chrono::duration<double> watchdogDelay(double timeoutSeconds)
{
    // Tested apart because clamping a NaN returns the NaN. The clamp then turns 0 into 1 and
    // infinity into 86400, which keeps the wait within what the clock can represent.
    if (std::isnan(timeoutSeconds))
        return std::chrono::duration<double>(1.0);
    return std::chrono::duration<double>(std::clamp(timeoutSeconds, 1.0, 86400.0));
}

// Cancels the token when the delay passes before the run ends.
class Watchdog {
public:
    Watchdog(std::shared_ptr<VantoProcessCancellation> token, std::chrono::duration<double> delay)
        : m_thread([this, token = std::move(token), delay] {
              // The flag is checked under the lock before and after each wait, so a run that ends
              // before this thread starts waiting is still noticed, and a spurious wake-up does
              // not cancel anything.
              std::unique_lock lock(m_lock);
              if (!m_done.wait_for(lock, delay, [this] { return m_finished; }))
                  token->cancel();
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        // The thread uses this object's members, so it has to end before they are destroyed. The
        // notification keeps this from lasting out the whole delay.
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    // Must stay the last member: members are initialised in declaration order, and the thread uses
    // the three above as soon as it starts.
    std::thread m_thread;
};

// Failures to run come back as results too, with exit code -1 and the error's text as both error
// output and summary.
VantoSuiteCommandResult runExecutable(const QString &executable, const QStringList &arguments, double timeoutSeconds)
{
    const QString binaryName = QFileInfo(executable).fileName();
    VantoProcessOptions options;
    options.captureFullStdout = true;
    options.cancellation = std::make_shared<VantoProcessCancellation>();
    try {
        // Lives inside the try block, so it is stopped and joined on every way out, before a
        // handler runs. It starts ahead of the run because run returns only when the tool has
        // ended.
        const Watchdog watchdog(options.cancellation, watchdogDelay(timeoutSeconds));
        const VantoProcessResult run = VantoProcessRunner::run(executable, arguments, options);
        const QString out = run.stdoutString().trimmed();
        const QString err = run.stderrString().trimmed();
        return {run.exitCode == 0, run.exitCode, out, err, VantoSuiteCommandTransport::cli(binaryName),
                extractSummary(out, err, binaryName, run.exitCode)};
    } catch (const VantoProcessError &error) {
        const QString text = error.localizedDescription();
        return {false, -1, {}, text, VantoSuiteCommandTransport::cli(binaryName), text};
    } catch (const VantoProcessLaunchError &error) {
        const QString text = QString::fromUtf8(error.what());
        return {false, -1, {}, text, VantoSuiteCommandTransport::cli(binaryName), text};
    }
}

// A carriage return and a line feed each count alone. A pair of them therefore yields an empty
// line in between, which extractSummary skips.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString dataChangedNotificationName(VantoSuiteApp app)
{
    // Senders and listeners must agree on this text, so both should take it from here; for kilnor
    // it ends in ".kilnor".
    return u"com.tavenmoor.suite.datachanged."_s + app.lowercaseIdentifier();
}

void postDataChanged(VantoSuiteApp app)
{
    Platform::DistributedNotificationCenter::post(dataChangedNotificationName(app));
}

std::optional<VantoSuiteCLIInvocation> invocation(const VantoSuiteCommandEnvelope &envelope)
{
    // A number below 2 is treated as not given: a shape that needs a process then yields no call,
    // while processTree goes on to the name or payload.
    const std::optional<qint32> pid =
        envelope.targetPID && *envelope.targetPID >= 2 ? envelope.targetPID : std::nullopt;
    const std::optional<QStringList> list =
        arguments(envelope.kind.cliRule(), present(envelope.payload), present(envelope.targetName), pid);
    if (!list)
        return std::nullopt;
    return VantoSuiteCLIInvocation{envelope.kind.owner(), *list};
}

std::optional<VantoSuiteCommandResult> runCLI(const VantoSuiteCommandEnvelope &envelope,
                                              const QStringList &extraSearchDirectories, double timeoutSeconds)
{
    const std::optional<VantoSuiteCLIInvocation> call = invocation(envelope);
    if (!call)
        return std::nullopt;
    const std::optional<QString> tool = call->targetApp.cliExecutablePath(extraSearchDirectories);
    if (!tool)
        return std::nullopt;
    return runExecutable(*tool, call->arguments, timeoutSeconds);
}

VantoSuiteCommandResult runRawCLI(VantoSuiteApp app, const QStringList &arguments,
                                  const QStringList &extraSearchDirectories, double timeoutSeconds)
{
    const std::optional<QString> tool = app.cliExecutablePath(extraSearchDirectories);
    if (tool)
        return runExecutable(*tool, arguments, timeoutSeconds);
    const QString name = app.rawValue();
    // The error output stays English, while the summary follows the current language.
    return {false, 127, {}, name + u" CLI binary not found."_s, VantoSuiteCommandTransport::unavailable(),
            vantoText(name + u" CLI is not installed."_s, name + u" CLI aracı kurulu değil."_s, VantoLanguage::current())};
}

// Prefers structured output: an array gives its item count, an object its first filled summary
// key. Otherwise the first line that is not blank is used, and without one a sentence made from
// the tool's name and exit code.
QString extractSummary(const QString &standardOutput, const QString &standardError, const QString &binaryName,
                       qint32 exitCode)
{
    if (const QString json = standardOutput.trimmed(); json.startsWith(u'{') || json.startsWith(u'[')) {
        try {
            const QJsonValue parsed = Json::parse(json.toUtf8());
            if (parsed.isArray())
                return parsed.toArray().size() == 1 ? u"%1: 1 item"_s.arg(binaryName)
                                                   : u"%1: %2 items"_s.arg(binaryName).arg(parsed.toArray().size());
            const QJsonObject object = parsed.toObject();
            // An empty text does not count, so an empty "summary" beside "message": "done" gives
            // "done".
            for (const char *key : {"summary", "message", "error"})
                if (const QJsonValue value = object.value(QLatin1String(key)); value.isString() && !value.toString().isEmpty())
                    return value.toString();
        } catch (const Json::DecodeError &) {
            // Not JSON: the first line below.
        }
    }
    // Error output is used only after a failure that left some; a tool that succeeds with warnings
    // is still summed up by its standard output.
    const QString &text = exitCode != 0 && !standardError.isEmpty() ? standardError : standardOutput;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text.at(end)))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (std::any_of(line.begin(), line.end(), [](QChar c) { return c != u' ' && c != u'\t'; }))
            return line.trimmed().toString();
        // Steps over the break itself. After the last line this lies past the end, which stops the
        // loop.
        start = end + 1;
    }
    if (exitCode != 0)
        return u"%1 exited with code %2."_s.arg(binaryName).arg(exitCode);
    return binaryName + u" completed."_s;
}

} // namespace VantoSuiteCLIBridge
