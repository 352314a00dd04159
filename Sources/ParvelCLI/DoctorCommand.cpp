#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/WorkInProgress.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// doctor: is the launcher there, and how are the clones? Changes nothing but what killed runs
// left behind (claimed work whose process is gone), which it removes and names.
namespace ParvelCLI {

void runDoctor(const QStringList &args)
{
    const bool json = args.contains(u"--json"_s);
    const ParvelStore store = openStore();
    const QStringList removed = WorkInProgress::removeAbandoned(store);
    const QList<CloneInstance> clones = store.loadClones();
    const auto launcher = CloneBundleBuilder::locateLauncherBinary(std::nullopt);
    const QList<CloneHealthIssue> issues = CloneBundleBuilder::auditClones(clones);

    if (json) {
        QJsonArray rows;
        for (const CloneHealthIssue &issue : issues)
            rows.append(QJsonObject{{u"cloneName"_s, issue.cloneName},
                                    {u"severity"_s, cloneStepOutcomeNames.name(issue.severity)},
                                    {u"message"_s, issue.message}});
        const QString summary = !launcher        ? u"Embedded parvel-launcher binary missing"_s
                                : !issues.empty() ? u"%1 issue(s) across %2 clones"_s.arg(issues.size()).arg(clones.size())
                                                  : u"All healthy (%1 clones, 0 issues)"_s.arg(clones.size());
        QJsonObject payload{{u"summary"_s, summary},
                            {u"launcherFound"_s, bool(launcher)},
                            {u"cloneCount"_s, qint64(clones.size())},
                            {u"issues"_s, rows}};
        if (!removed.isEmpty())
            payload.insert(u"removedLeftovers"_s, QJsonArray::fromStringList(removed));
        if (launcher)
            payload.insert(u"launcherPath"_s, *launcher);
        printJSON(payload);
    } else {
        printLine(u"Launcher : "_s + launcher.value_or(u"MISSING"_s));
        printLine(u"Clones   : "_s + QString::number(clones.size()));
        printLine(u"Issues   : "_s + QString::number(issues.size()));
        for (const CloneHealthIssue &issue : issues)
            printLine(u"  ["_s + cloneStepOutcomeNames.name(issue.severity).toUpper() + u"] "_s + issue.cloneName +
                      u": "_s + issue.message);
        if (!removed.isEmpty())
            printLine(u"Removed  : "_s + QString::number(removed.size()) + u" leftover(s) of interrupted runs"_s);
        for (const QString &path : removed)
            printLine(u"  "_s + path);
    }
    if (!launcher)
        throw CommandFailure{QString(), 3};
}

} // namespace ParvelCLI
