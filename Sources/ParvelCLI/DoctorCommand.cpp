#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/OrphanedFolders.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

using namespace Qt::StringLiterals;

// doctor: is the launcher there, and how are the clones? Changes nothing but what killed runs
// left behind (claimed work whose process is gone: unrecorded work removed, unrecorded moves
// put back, interrupted deletes finished; shortcuts not built again after their record
// changed), which it names. Orphans come with the command that
// removes them, for the user to run.
namespace ParvelCLI {

void runDoctor(const QStringList &args)
{
    const bool json = hasFlag(u"--json"_s, args);
    const ParvelStore store = openStore();
    const QStringList removed = WorkInProgress::removeAbandoned(store);
    // A shortcut that would not start its clone as the record stands (a run cut short between
    // storing the record and building the shortcut) is built again.
    QStringList repaired;
    QStringList unrepaired;
    for (const CloneInstance &clone : store.loadClones()) {
        // A live run moving the profile builds the shortcut itself.
        const std::optional<QString> mismatch = shortcutMismatch(clone);
        if (!mismatch || WorkInProgress::isClaimedByLiveRun(clone.profileDirectoryPath))
            continue;
        try {
            repaired.append(u"%1; it was built again at %2."_s.arg(*mismatch, rebuildInDrawingProgram(clone, store).shortcutBundlePath));
        } catch (const CommandFailure &failure) {
            unrepaired.append(*mismatch + u". "_s + failure.message);
        }
    }
    const StoreRead<CloneInstance> read = store.readClones();
    const QList<CloneInstance> &clones = read.items;
    const auto launcher = CloneBundleBuilder::locateLauncherBinary(std::nullopt);
    const QList<CloneHealthIssue> issues = CloneBundleBuilder::auditClones(clones);
    // What the store could not read, or kept aside, and the folders no record names any more.
    const QStringList storeProblems = read.report.messages(VantoLanguage::en) +
                                      store.readGroups().report.messages(VantoLanguage::en) + unrepaired;
    const QList<CloneProcessCoordinator::OrphanedFolder> orphans = CloneProcessCoordinator::findOrphanedFolders(
        clones, store.profilesDirectory(), store.loadSettings().defaultOutputDirectoryPath);
    // Removals of deleted clones that a record kept beside the store still holds back.
    const QList<WorkInProgress::HeldRemoval> held = WorkInProgress::removalsHeldByKeptFiles(store);
    const auto removeKept = [](const WorkInProgress::HeldRemoval &removal) {
        return u"rm -- "_s + CloneProcessCoordinator::shellQuote(removal.keptFile);
    };
    const qsizetype issueCount = issues.size() + storeProblems.size() + orphans.size() + held.size();

    if (json) {
        QJsonArray rows;
        for (const CloneHealthIssue &issue : issues)
            rows.append(QJsonObject{{u"cloneName"_s, issue.cloneName},
                                    {u"severity"_s, cloneStepOutcomeNames.name(issue.severity)},
                                    {u"message"_s, issue.message}});
        QJsonArray orphanRows;
        for (const auto &orphan : orphans)
            orphanRows.append(QJsonObject{{u"path"_s, orphan.path},
                                          {u"kind"_s, orphan.isShortcut ? u"shortcut"_s : u"profile"_s},
                                          {u"bytes"_s, qint64(orphan.bytes)},
                                          {u"removeCommand"_s, orphan.removeCommand}});
        const QString summary = !launcher        ? u"Embedded parvel-launcher binary missing"_s
                                : issueCount > 0 ? u"%1 across %2"_s.arg(counted(issueCount, u"issue"_s, u"issues"_s),
                                                                                  counted(clones.size(), u"clone"_s, u"clones"_s))
                                                 : u"All healthy (%1, 0 issues)"_s.arg(counted(clones.size(), u"clone"_s, u"clones"_s));
        QJsonObject payload{{u"summary"_s, summary},
                            {u"launcherFound"_s, bool(launcher)},
                            {u"cloneCount"_s, qint64(clones.size())},
                            {u"issues"_s, rows}};
        if (!removed.isEmpty())
            payload.insert(u"removedLeftovers"_s, QJsonArray::fromStringList(removed));
        if (!repaired.isEmpty())
            payload.insert(u"repairedShortcuts"_s, QJsonArray::fromStringList(repaired));
        if (!storeProblems.isEmpty())
            payload.insert(u"storeProblems"_s, QJsonArray::fromStringList(storeProblems));
        if (!orphans.isEmpty())
            payload.insert(u"orphans"_s, orphanRows);
        QJsonArray heldRows;
        for (const auto &removal : held)
            heldRows.append(QJsonObject{{u"path"_s, removal.path},
                                        {u"keptFile"_s, removal.keptFile},
                                        {u"removeCommand"_s, removeKept(removal)}});
        if (!held.isEmpty())
            payload.insert(u"heldRemovals"_s, heldRows);
        if (launcher)
            payload.insert(u"launcherPath"_s, *launcher);
        printJSON(payload);
    } else {
        printLine(u"Launcher : "_s + launcher.value_or(u"MISSING"_s));
        printLine(u"Clones   : "_s + QString::number(clones.size()));
        printLine(u"Issues   : "_s + QString::number(issueCount));
        for (const CloneHealthIssue &issue : issues)
            printLine(u"  ["_s + cloneStepOutcomeNames.name(issue.severity).toUpper() + u"] "_s + issue.cloneName +
                      u": "_s + issue.message);
        for (const QString &problem : storeProblems)
            printLine(u"  [STORE] "_s + problem);
        for (const auto &orphan : orphans)
            printLine(u"  [ORPHAN] "_s + (orphan.isShortcut ? u"shortcut "_s : u"profile "_s) + orphan.path + u" ("_s +
                      QLocale::c().formattedDataSize(qint64(orphan.bytes)) + u", named by no clone; remove with: "_s +
                      orphan.removeCommand + u')');
        for (const auto &removal : held)
            printLine(u"  [KEPT] "_s + removal.path + u" (a deleted clone's; "_s + removal.keptFile +
                      u" still names it, so it stays; to let the next run remove it, remove that file with: "_s +
                      removeKept(removal) + u')');
        if (!removed.isEmpty())
            printLine(u"Removed  : "_s + counted(removed.size(), u"leftover"_s, u"leftovers"_s) + u" of interrupted runs"_s);
        for (const QString &path : removed)
            printLine(u"  "_s + path);
        if (!repaired.isEmpty())
            printLine(u"Repaired : "_s + counted(repaired.size(), u"shortcut"_s, u"shortcuts"_s));
        for (const QString &line : repaired)
            printLine(u"  "_s + line);
    }
    if (!launcher)
        throw CommandFailure{QString(), 3};
}

} // namespace ParvelCLI
