#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/DesktopEntryBundle.h"
#include "ParvelCore/Model/DetectedAppEngine.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"

#include <algorithm>
#include <cstdio>
#include <future>

namespace ParvelCLI {
namespace {

// One clone as list reports it.
struct CloneListRow {
    QUuid id;
    QString name;
    CloneKind kind = CloneKind::appInstance;
    QString source;
    IsolationStrategy strategy = IsolationStrategy::autoDetect;
    QString shortcutPath;
    bool isRunning = false;
    std::optional<qint32> pid;

    static CloneListRow of(const CloneInstance &clone, const CloneRuntimeStatus &status)
    {
        return {clone.id,
                clone.name,
                clone.kind,
                clone.kind == CloneKind::webApp ? clone.webURL.value_or(QString()) : clone.sourceAppPath,
                clone.strategy,
                clone.shortcutBundlePath,
                status.isRunning,
                status.primaryPID()};
    }

    QString line() const
    {
        const QString state = isRunning ? QStringLiteral("RUNNING (PID %1)").arg(pid.value_or(0)) : QStringLiteral("STOPPED");
        // The studio's words: a web app by its engine, an app clone by its strategy's badge.
        const QString engine = kind == CloneKind::webApp ? VantoPlatformTerms::webEngine(VantoLanguage::en)
                                                         : shortBadge(strategy, VantoLanguage::en);
        return QStringLiteral("[") + state + QStringLiteral("] ") + name + QStringLiteral(" | ") + engine +
               QStringLiteral(" | ") + shortcutPath;
    }
};

void writeOut(const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); }

// Keys in sorted order, laid out as Json::encodePretty lays out a row at the second level.
// Each key is written with what comes before and after it as one piece.
void appendRow(QByteArray &out, const CloneListRow &row)
{
    out += "    {\n      \"id\" : ";
    Json::appendString(out, Json::formatUuid(row.id));
    out += row.isRunning ? ",\n      \"isRunning\" : true,\n      \"kind\" : "
                         : ",\n      \"isRunning\" : false,\n      \"kind\" : ";
    Json::appendString(out, cloneKindNames.name(row.kind));
    out += ",\n      \"name\" : ";
    Json::appendString(out, row.name);
    if (row.pid) {
        out += ",\n      \"pid\" : ";
        out += QByteArray::number(*row.pid);
    }
    out += ",\n      \"shortcutPath\" : ";
    Json::appendString(out, row.shortcutPath);
    out += ",\n      \"source\" : ";
    Json::appendString(out, row.source);
    out += ",\n      \"strategy\" : ";
    Json::appendString(out, isolationStrategyNames.name(row.strategy));
    out += "\n    }";
}

// The same document printJSON would print, written a few rows at a time: a list of
// thousands is neither built as a document nor held whole.
void printListJSON(const QList<CloneListRow> &rows, qsizetype running)
{
    constexpr qsizetype flushSize = 64 * 1024;
    QByteArray out("{\n  \"clones\" : [");
    out.reserve(flushSize + 4096);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        appendRow(out, rows[i]);
        if (out.size() >= flushSize) {
            writeOut(out);
            out.truncate(0);
        }
    }
    out += rows.isEmpty() ? "]" : "\n  ]";
    out += ",\n  \"count\" : " + QByteArray::number(rows.size());
    out += ",\n  \"running\" : " + QByteArray::number(running);
    out += ",\n  \"summary\" : ";
    Json::appendString(out, counted(rows.size(), QStringLiteral("clone"), QStringLiteral("clones")) + QStringLiteral(", ") + QString::number(running) + QStringLiteral(" running"));
    out += "\n}\n";
    writeOut(out);
}

} // namespace

void runList(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool runningOnly = hasFlag(QStringLiteral("--running"), args);
    const ParvelStore store = openStore();
    // The processes are looked at while the store is read: with many processes or many
    // clones, each costs about as much as the other, and neither waits for the other.
    std::future<CloneProcessCoordinator::ProcessLook> processes =
        std::async(std::launch::async, CloneProcessCoordinator::lookAtProcesses);
    // Only the running ones: the processes and the runtime folder first tell which clones may
    // run, and only their records are decoded.
    std::optional<CloneProcessCoordinator::ProcessLook> look;
    StoreRead<CloneInstance> read;
    qsizetype stored = 0;
    if (runningOnly) {
        look = processes.get();
        const CloneProcessCoordinator::MayRun may = CloneProcessCoordinator::whoMayRun(store.runtimeDirectory(), *look);
        read = store.readCloneList([&may, &stored](const Json::Reader &record) {
            ++stored;
            return may.takes(CloneInstance::fromJsonIdentity(record));
        });
    } else {
        read = store.readCloneList();
        look = processes.get();
    }
    const QList<CloneInstance> &clones = read.items;
    // Standard error, so the JSON on standard output keeps its form.
    for (const QString &message : read.report.messages(VantoLanguage::en))
        printNote(message);
    const QList<CloneRuntimeStatus> statuses =
        CloneProcessCoordinator::runtimeStatuses(clones, store.runtimeDirectory(), std::move(*look));

    QList<CloneListRow> rows;
    rows.reserve(clones.size());
    for (qsizetype i = 0; i < clones.size(); ++i)
        if (statuses[i].isRunning || !runningOnly)
            rows.append(CloneListRow::of(clones[i], statuses[i]));
    const qsizetype running = std::count_if(rows.begin(), rows.end(), [](const CloneListRow &row) { return row.isRunning; });

    if (json) {
        printListJSON(rows, running);
        return;
    }
    if (rows.isEmpty()) {
        // With --running, clones may well exist: none of them runs.
        printLine(runningOnly && (stored > 0 || !clones.isEmpty()) ? QStringLiteral("No clone is running.")
                                                                   : QStringLiteral("No clones found."));
        return;
    }
    for (const CloneListRow &row : rows)
        printLine(row.line());
}

void runDetect(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    // Unlike other commands, detect takes the first argument that is no option, without
    // stepping over option values.
    const auto path = std::find_if(args.begin(), args.end(), [](const QString &arg) { return !arg.startsWith(QLatin1Char('-')); });
    if (path == args.end())
        fail(usage(QLatin1StringView("detect")));
    const bool desktopEntry = Platform::DesktopApplications::isEntryPath(*path);
    const std::optional<InstalledApp> app = AppCompatibilityDetector::inspectApp(*path);
    if (!app && desktopEntry)
        DesktopEntryBundle::readUsable(*path); // throws the reason: not found, unreadable …
    if (!app)
        fail(QStringLiteral("Could not inspect application bundle at ") + *path);

    // The studio's words; the stored names (some of them macOS words) stay in the JSON record.
    const QString engine = displayName(app->engine, VantoLanguage::en);
    // An entry the desktop lists but no clone can run (Flatpak, hidden …) has no strategy to
    // recommend: it says so, and its note says why.
    const bool cloneable = !app->unavailableReason;
    QString strategy = cloneable ? title(app->recommendedStrategy, VantoLanguage::en)
                                 : QStringLiteral("none, this entry cannot be cloned");
    // A native program's clone is a new instance only on a bus of its own, which it gets.
    if (cloneable && isNativeVirtualHome(app->recommendedStrategy))
        strategy += QStringLiteral(", with ") + ownSessionBusText(VantoLanguage::en);
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), app->name + QStringLiteral(": ") + engine +
                                                          (cloneable ? QStringLiteral(" → recommended ") + strategy
                                                                     : QStringLiteral(" → cannot be cloned")))
                      .set(QStringLiteral("app"), app->toJson())
                      .object());
        return;
    }
    printLine(QStringLiteral("App       : ") + app->name + QStringLiteral(" (") + app->bundleIdentifier + QLatin1Char(')'));
    printLine(QStringLiteral("Version   : ") + app->version);
    printLine(QStringLiteral("Engine    : ") + engine);
    printLine(QStringLiteral("Sandboxed : ") + (app->isSandboxed ? QStringLiteral("yes") : QStringLiteral("no")));
    printLine(QStringLiteral("Strategy  : ") + strategy);
    printLine(QStringLiteral("Note      : ") + app->compatibilityNote(VantoLanguage::current()));
}

} // namespace ParvelCLI
