#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/OrphanedFolders.h"

#include <QJsonArray>
#include <QJsonObject>
#include "Platform/Files/FileTree.h"
#include "Platform/Formats/Json.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <future>

using namespace Qt::StringLiterals;

// doctor: is the launcher there, and how are the clones? Changes nothing but what killed runs
// left behind (claimed work whose process is gone: unrecorded work removed, unrecorded moves
// put back, interrupted deletes finished; shortcuts not built again after their record
// changed), which it names. Orphans come with the command that
// removes them, for the user to run.
namespace ParvelCLI {
namespace {

// A line that ends with the shell command to run ("remove … with: <command>)"), or says
// that there is none.
void printCommandLine(const QString &printableStart, const QString &lead, const std::optional<QString> &command)
{
    printRawLine(printableStart + (command ? lead + *command + u')'
                                           : u"; its name cannot be written for a shell: remove it by hand)"_s));
}

// The document printJSON would print, its issues (about two for every clone of a long list)
// written a few at a time rather than built as a document first.
void printDoctorJSON(const QList<CloneHealthIssue> &issues, const QJsonObject &rest)
{
    constexpr qsizetype flushSize = 64 * 1024;
    QByteArray out("{");
    out.reserve(flushSize + 4096);
    const auto flush = [&out] {
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        out.truncate(0);
    };
    bool first = true;
    const auto key = [&out, &first](QStringView name) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        Json::appendString(out, name);
        out += " : ";
    };
    const auto writeIssues = [&] {
        key(u"issues");
        out += issues.isEmpty() ? "[" : "[\n";
        for (qsizetype i = 0; i < issues.size(); ++i) {
            out += i == 0 ? "    {\n      \"cloneName\" : " : ",\n    {\n      \"cloneName\" : ";
            Json::appendString(out, issues[i].cloneName);
            out += ",\n      \"message\" : ";
            Json::appendString(out, issues[i].message);
            out += ",\n      \"severity\" : ";
            Json::appendString(out, cloneStepOutcomeNames.name(issues[i].severity));
            out += "\n    }";
            if (out.size() >= flushSize)
                flush();
        }
        out += issues.isEmpty() ? "]" : "\n  ]";
    };
    // The members in the order of their keys, as every document is printed.
    bool issuesWritten = false;
    for (auto it = rest.begin(); it != rest.end(); ++it) {
        if (!issuesWritten && it.key() > u"issues"_s) {
            writeIssues();
            issuesWritten = true;
        }
        key(it.key());
        out += Json::encodePretty(it.value(), 1);
    }
    if (!issuesWritten)
        writeIssues();
    out += "\n}\n";
    flush();
}

} // namespace

void runDoctor(const QStringList &args)
{
    const bool json = hasFlag(u"--json"_s, args);
    const ParvelStore store = openStore();
    const QStringList removed = WorkInProgress::removeAbandoned(store);
    // A shortcut that would not start its clone as the record stands (a run cut short between
    // storing the record and building the shortcut) is built again.
    QStringList repaired;
    QStringList unrepaired;
    StoreRead<CloneInstance> read = store.readClones();
    // The folders no record names, and of those the ones a record the read left out, or a save
    // set aside, names (a clone's, not an orphan): looked for on a thread of its own while the
    // clones are checked and audited, the one reading the store's files again, the other asking
    // the disk about every clone.
    using Orphan = CloneProcessCoordinator::OrphanedFolder;
    const QString shortcutsRoot = store.loadSettings().defaultOutputDirectoryPath;
    const auto findOrphans = [&store, &shortcutsRoot](const QList<CloneInstance> &clones) {
        QList<Orphan> orphans = CloneProcessCoordinator::findOrphanedFolders(clones, store.profilesDirectory(), shortcutsRoot);
        QStringList owners;
        for (const Orphan &orphan : std::as_const(orphans))
            if (!orphan.ownerPath.isEmpty())
                owners.append(orphan.ownerPath);
        const QStringList setAside = WorkInProgress::pathsNamedByStoreFiles(store, owners);
        orphans.removeIf([&setAside](const Orphan &orphan) { return setAside.contains(orphan.ownerPath); });
        return orphans;
    };
    std::future<QList<Orphan>> orphansFound = std::async(std::launch::async, findOrphans, std::cref(read.items));
    // A shortcut that would not start its clone as the record stands (a run cut short between
    // storing the record and building the shortcut) is built again.
    QStringList shortcutPaths;
    shortcutPaths.reserve(read.items.size());
    for (const CloneInstance &clone : std::as_const(read.items))
        shortcutPaths.append(clone.shortcutBundlePath);
    const Platform::FileTree::Presence shortcuts(shortcutPaths);
    for (const CloneInstance &clone : std::as_const(read.items)) {
        // A shortcut that is not there names nobody. A live run moving the profile builds the
        // shortcut itself.
        if (!shortcuts.existsAt(clone.shortcutBundlePath))
            continue;
        const std::optional<QString> mismatch = shortcutMismatch(clone);
        if (!mismatch || WorkInProgress::isClaimedByLiveRun(clone.profileDirectoryPath))
            continue;
        try {
            repaired.append(u"%1; it was built again at %2."_s.arg(*mismatch, rebuildInDrawingProgram(clone, store).shortcutBundlePath));
        } catch (const CommandFailure &failure) {
            unrepaired.append(*mismatch + u". "_s + failure.message);
        }
    }
    // A rebuild stores what it changed, also one that failed part-way: read again only then,
    // and look for orphans again among what it left.
    if (!repaired.isEmpty() || !unrepaired.isEmpty()) {
        orphansFound.wait();
        read = store.readClones();
        orphansFound = std::async(std::launch::async, findOrphans, std::cref(read.items));
    }
    const QList<CloneInstance> &clones = read.items;
    const auto launcher = CloneBundleBuilder::locateLauncherBinary(std::nullopt);
    // What the store could not read, or kept aside.
    const QStringList storeProblems = read.report.messages(VantoLanguage::en) +
                                      store.readGroups().report.messages(VantoLanguage::en) + unrepaired;
    const QList<CloneHealthIssue> issues = CloneBundleBuilder::auditClones(clones, VantoLanguage::current());
    const QList<Orphan> orphans = orphansFound.get();
    // Removals of deleted clones that a record kept beside the store still holds back.
    const QList<WorkInProgress::HeldRemoval> held = WorkInProgress::removalsHeldByKeptFiles(store);
    const auto removeKept = [](const WorkInProgress::HeldRemoval &removal) -> std::optional<QString> {
        const std::optional<QString> word = CloneProcessCoordinator::shellQuoteVisibly(removal.keptFile);
        return word ? std::optional(u"rm -- "_s + *word) : std::nullopt;
    };
    const auto kindWord = [](Orphan::Kind kind) {
        switch (kind) {
        case Orphan::Kind::shortcut: return u"shortcut"_s;
        case Orphan::Kind::profile: return u"profile"_s;
        case Orphan::Kind::menuEntry: return u"menu entry"_s;
        }
        return QString();
    };
    const qsizetype issueCount = issues.size() + storeProblems.size() + orphans.size() + held.size();

    if (json) {
        QJsonArray orphanRows;
        for (const auto &orphan : orphans)
            orphanRows.append(Json::Writer()
                                  .set(u"path"_s, orphan.path)
                                  .set(u"kind"_s, orphan.kind == Orphan::Kind::menuEntry ? u"menuEntry"_s : kindWord(orphan.kind))
                                  .set(u"bytes"_s, qint64(orphan.bytes))
                                  .setOptional(u"removeCommand"_s, orphan.removeCommand)
                                  .object());
        const QString summary = !launcher        ? u"Embedded parvel-launcher binary missing"_s
                                : issueCount > 0 ? u"%1 across %2"_s.arg(counted(issueCount, u"issue"_s, u"issues"_s),
                                                                                  counted(clones.size(), u"clone"_s, u"clones"_s))
                                                 : u"All healthy (%1, 0 issues)"_s.arg(counted(clones.size(), u"clone"_s, u"clones"_s));
        QJsonObject payload{{u"summary"_s, summary},
                            {u"launcherFound"_s, bool(launcher)},
                            {u"cloneCount"_s, qint64(clones.size())}};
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
            heldRows.append(Json::Writer()
                                .set(u"path"_s, removal.path)
                                .set(u"keptFile"_s, removal.keptFile)
                                .setOptional(u"removeCommand"_s, removeKept(removal))
                                .object());
        if (!held.isEmpty())
            payload.insert(u"heldRemovals"_s, heldRows);
        if (launcher)
            payload.insert(u"launcherPath"_s, *launcher);
        printDoctorJSON(issues, payload);
    } else {
        printLine(u"Launcher : "_s + launcher.value_or(u"MISSING"_s));
        printLine(u"Clones   : "_s + QString::number(clones.size()));
        printLine(u"Issues   : "_s + QString::number(issueCount));
        for (const CloneHealthIssue &issue : issues)
            printLine(u"  ["_s + cloneStepOutcomeNames.name(issue.severity).toUpper() + u"] "_s + issue.cloneName +
                      u": "_s + issue.message);
        for (const QString &problem : storeProblems)
            printLine(u"  [STORE] "_s + problem);
        // The commands are printed as they are: every character a terminal would not show
        // as itself is already spelled out in them.
        for (const auto &orphan : orphans)
            printCommandLine(printableText(u"  [ORPHAN] "_s + kindWord(orphan.kind) + u' ' + orphan.path + u" ("_s +
                                           Platform::formatByteCount(qint64(orphan.bytes)) + u", named by no clone"_s),
                             u"; remove with: "_s, orphan.removeCommand);
        for (const auto &removal : held)
            printCommandLine(printableText(u"  [KEPT] "_s + removal.path + u" (a deleted clone's; "_s + removal.keptFile +
                                           u" still names it, so it stays; to let the next run remove it, remove that file"_s),
                             u" with: "_s, removeKept(removal));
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
