#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"

#include <QJsonArray>

#include <algorithm>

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

    QJsonObject toJson() const
    {
        Json::Writer w;
        w.set(QStringLiteral("id"), id)
            .set(QStringLiteral("name"), name)
            .setEnum(QStringLiteral("kind"), kind, cloneKindNames)
            .set(QStringLiteral("source"), source)
            .setEnum(QStringLiteral("strategy"), strategy, isolationStrategyNames)
            .set(QStringLiteral("shortcutPath"), shortcutPath)
            .set(QStringLiteral("isRunning"), isRunning)
            .setOptional(QStringLiteral("pid"), pid);
        return w.object();
    }

    QString line() const
    {
        const QString state = isRunning ? QStringLiteral("RUNNING (PID %1)").arg(pid.value_or(0)) : QStringLiteral("STOPPED");
        return QStringLiteral("[") + state + QStringLiteral("] ") + name + QStringLiteral(" | ") +
               isolationStrategyNames.name(strategy) + QStringLiteral(" | ") + shortcutPath;
    }
};

} // namespace

void runList(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool runningOnly = hasFlag(QStringLiteral("--running"), args);
    const ParvelStore store = openStore();
    const QList<CloneInstance> clones = store.loadClones();
    const QList<CloneRuntimeStatus> statuses = CloneProcessCoordinator::runtimeStatuses(clones, store.runtimeDirectory());

    QList<CloneListRow> rows;
    for (qsizetype i = 0; i < clones.size(); ++i)
        if (statuses[i].isRunning || !runningOnly)
            rows.append(CloneListRow::of(clones[i], statuses[i]));
    const qsizetype running = std::count_if(rows.begin(), rows.end(), [](const CloneListRow &row) { return row.isRunning; });

    if (json) {
        QJsonArray list;
        for (const CloneListRow &row : rows)
            list.append(row.toJson());
        printJSON(Json::Writer()
                      .set(QStringLiteral("count"), qint64(rows.size()))
                      .set(QStringLiteral("running"), qint64(running))
                      .set(QStringLiteral("summary"), QStringLiteral("%1 clone(s), %2 running").arg(rows.size()).arg(running))
                      .set(QStringLiteral("clones"), list)
                      .object());
        return;
    }
    if (rows.isEmpty()) {
        printLine(QStringLiteral("No clones found."));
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
        fail(QStringLiteral("Usage: parvel detect <AppPath.app> [--json]"));
    const std::optional<InstalledMacApp> app = AppCompatibilityDetector::inspectApp(*path);
    if (!app)
        fail(QStringLiteral("Could not inspect application bundle at ") + *path);

    const QString engine = detectedAppEngineNames.name(app->engine);
    const QString strategy = isolationStrategyNames.name(app->recommendedStrategy);
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), app->name + QStringLiteral(": ") + engine + QStringLiteral(" → recommended ") + strategy)
                      .set(QStringLiteral("app"), app->toJson())
                      .object());
        return;
    }
    printLine(QStringLiteral("App       : ") + app->name + QStringLiteral(" (") + app->bundleIdentifier + QLatin1Char(')'));
    printLine(QStringLiteral("Version   : ") + app->version);
    printLine(QStringLiteral("Engine    : ") + engine);
    printLine(QStringLiteral("Sandboxed : ") + (app->isSandboxed ? QStringLiteral("yes") : QStringLiteral("no")));
    printLine(QStringLiteral("Strategy  : ") + strategy);
    printLine(QStringLiteral("Note      : ") + app->compatibilityNoteEN);
}

} // namespace ParvelCLI
