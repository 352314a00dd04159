/*
 * Turns an archive into a stored clone and reports what came along with it. The arguments and
 * settings are read first, then the archive is inspected and its launch settings summarised, then
 * the clone is made and recorded in the store, and last the outcome goes out as text or JSON. The
 * summary taken before the import is used again after it: the notes about dropped settings compare
 * it with the keep options, while the reported name and path come from the clone that was made.
 */
#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"
#include "ParvelCLI/ProgressLine.h"

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/WorkInProgress.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonArray>

// Import creates a clone, and so draws its icon: it runs in the drawing program, apart from export.
namespace ParvelCLI {

namespace {

// What a plain import leaves out of the archive's launch settings, said after it, with the
// option that keeps it.
QStringList droppedSettingsNotes(const CloneArchiveService::LaunchSummary &launch,
                                 const CloneArchiveService::LaunchSettingsChoice &choice)
{
    QStringList notes;
    if (!launch.arguments.isEmpty() && !choice.keepArguments)
        notes.append(QStringLiteral("Launch arguments dropped; --keep-arguments keeps them"));
    if (!launch.environment.isEmpty() && !choice.keepEnvironment)
        notes.append(QStringLiteral("Environment dropped; --keep-environment keeps it"));
    if (choice.keepOtherSettings || !launch.bringsOtherSettings())
        return notes;
    // A default-constructed option set is the yardstick: isolation and home links are named only
    // where the archive differs from it, so home links equal to the default ones add no part.
    const CloneLaunchOptions defaults;
    QStringList parts;
    if (!launch.infoPlistOverrides.isEmpty())
        parts.append(QStringLiteral("Info.plist overrides"));
    if (launch.proxy.isEnabled)
        parts.append(QStringLiteral("proxy"));
    if (launch.openWith)
        parts.append(QStringLiteral("Open With"));
    if (launch.isolateHomeAndKeyring != defaults.isolateHomeAndKeyring)
        parts.append(QStringLiteral("account isolation off"));
    if (launch.homeLinks != defaults.symlinkShare.relativePathsToLink())
        parts.append(QStringLiteral("home links"));
    // With Info.plist overrides and an enabled proxy, and the rest at default, this reads "Launch
    // settings dropped (Info.plist overrides, proxy); --keep-launch-settings keeps them".
    notes.append(QStringLiteral("Launch settings dropped (") + parts.join(QStringLiteral(", ")) +
                 QStringLiteral("); --keep-launch-settings keeps them"));
    return notes;
}

} // namespace

void runImport(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const std::optional<QString> archive = positionalArg(args);
    // The code below dereferences archive without another check, so it relies on fail not
    // returning.
    if (!archive)
        fail(usage(QLatin1StringView("import")));

    ParvelStore store = openStore();
    const ParvelSettings settings = store.loadSettings();
    // The option can only turn pinning off: where the stored setting is false, nothing on the
    // command line turns it on.
    const bool addToDock = !hasFlag(QStringLiteral("--no-dock"), args) && settings.defaultAddToDock;
    const QString outputDirectory = flagValue(QStringLiteral("--output"), args).value_or(settings.defaultOutputDirectoryPath);

    // A clone whose name is taken comes in under the next free one, as in the studio.
    QStringList names;
    for (const CloneInstance &existing : store.readCloneList().items)
        names.append(existing.name);
    // An archive comes from elsewhere: what decides what the clone runs, where its traffic goes,
    // what it opens and how apart it is, is read and shown before anything is made, and comes
    // along only when asked for.
    const QString archivePath = QFileInfo(*archive).absoluteFilePath();
    // The same names go to importClone further down, so the summary and the import work from one
    // reading of the store.
    const CloneArchiveService::LaunchSummary launch =
        CloneArchiveService::launchSummaryOf(CloneArchiveService::inspectArchive(archivePath, VantoLanguage::current()), names);
    // Built under --json too: there the lines are not printed one by one but go out as "archive"
    // in the payload.
    const QStringList lines = CloneArchiveService::launchSummaryLines(launch, VantoLanguage::en);
    if (!json)
        for (const QString &line : lines)
            printLine(line);
    CloneArchiveService::LaunchSettingsChoice choice;
    choice.keepArguments = hasFlag(QStringLiteral("--keep-arguments"), args);
    choice.keepEnvironment = hasFlag(QStringLiteral("--keep-environment"), args);
    choice.keepOtherSettings = hasFlag(QStringLiteral("--keep-launch-settings"), args);
    // The lambda bounds the life of the progress line: it is destroyed when the import returns or
    // throws, before the report is printed.
    const CloneInstance clone = [&] {
        ProgressLine progress(QStringLiteral("Importing"), json);
        return CloneArchiveService::importClone(archivePath, outputDirectory, store.profilesDirectory(),
                                                store.runtimeDirectory(), store.thumbnailsDirectory(), true, addToDock,
                                                std::nullopt, progress.progress(), storedShortcutPaths(store), choice, names);
    }();
    // Until the store holds it, what the import made is taken back when the run fails.
    auto discard = qScopeGuard([&clone] { CloneBundleBuilder::discardUnstored(clone); });
    store.updateClones([&clone](QList<CloneInstance> &clones) { clones.prepend(clone); }, VantoLanguage::current());
    // Dismissed only after updateClones has returned. From here on the store holds the clone, so a
    // failure while pinning or printing must not take its files away.
    discard.dismiss();
    WorkInProgress::releaseClone(clone.id);
    if (addToDock)
        pinNewShortcuts({clone.shortcutBundlePath}, false);
    postDataChanged();

    QStringList notes = droppedSettingsNotes(launch, choice);
    // This depends on the archive alone: none of the keep options silences it.
    if (launch.profileFileCount > 0)
        notes.append(CloneArchiveService::profileDataWarning(VantoLanguage::en));
    const QString report = QStringLiteral("Imported ") + clone.name + QStringLiteral(" → ") + clone.shortcutBundlePath;
    if (json) {
        QStringList kept;
        // Refused variables count as dropped whatever the options say, while the rest of the
        // environment goes to one side as a whole. With X refused and A and B in the environment,
        // --keep-environment gives kept A, B and dropped X; without it, kept is empty and dropped
        // is X, A, B. Only the keys are listed here.
        QStringList dropped = launch.refusedVariables;
        for (const EnvVarEntry &entry : launch.environment)
            (choice.keepEnvironment ? kept : dropped).append(entry.key);
        QJsonObject payload{{QStringLiteral("summary"), report},
                            {QStringLiteral("clone"), clone.toJson()},
                            {QStringLiteral("archive"), QJsonArray::fromStringList(lines)},
                            {QStringLiteral("profileDataFiles"), launch.profileFileCount},
                            {QStringLiteral("profileDataBytes"), qint64(launch.profileBytes)}};
        if (!launch.program.isEmpty())
            payload.insert(QStringLiteral("program"), launch.program);
        // The launch arguments are taken from the finished clone, not from the archive's summary,
        // so they show what it really holds.
        const std::pair<const char *, QStringList> said[] = {{"keptEnvironment", kept},
                                                             {"droppedEnvironment", dropped},
                                                             {"launchArguments", clone.customArguments},
                                                             {"notes", notes}};
        // Empty lists are left out of the payload, so whoever reads the JSON must take a missing
        // key as an empty list.
        for (const auto &[key, values] : said)
            if (!values.isEmpty())
                payload.insert(QLatin1String(key), QJsonArray::fromStringList(values));
        printJSON(payload);
        return;
    }
    printLine(report);
    for (const QString &line : notes)
        printLine(line);
}

} // namespace ParvelCLI
