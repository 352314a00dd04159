/*
 * Finds what Parvel left on disk that no stored clone names, and reports it without deleting
 * anything. The paths the clones name are first gathered into one set in standardized form; the
 * shortcut folder, the profile folder and the registered menu entries are then checked against it
 * in that order. Each result carries its size and a removal command, which is only composed as
 * text.
 */
#include "ParvelCore/Runtime/OrphanedFolders.h"

#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {

namespace {

// One path that cannot be written voids the whole command, so no command covers just some of the
// paths. The verb goes in unquoted; both callers end it with "--", so a path beginning with a dash
// is not read as an option.
std::optional<QString> removeCommand(const QString &verb, const QStringList &paths)
{
    QString command = verb;
    for (const QString &path : paths) {
        const std::optional<QString> word = shellQuoteVisibly(path);
        if (!word)
            return std::nullopt;
        command += u' ' + *word;
    }
    return command;
}

} // namespace

QList<OrphanedFolder> findOrphanedFolders(const QList<CloneInstance> &clones, const QString &profilesRoot,
                                          const QString &shortcutsRoot)
{
    // Shortcuts and profiles share the set, so a folder named in either role is kept under both
    // roots.
    QSet<QString> named;
    for (const CloneInstance &clone : clones) {
        if (!clone.profileDirectoryPath.isEmpty())
            named.insert(Platform::standardizedPath(clone.profileDirectoryPath));
        if (!clone.shortcutBundlePath.isEmpty())
            named.insert(Platform::standardizedPath(clone.shortcutBundlePath));
    }
    QList<OrphanedFolder> orphans;
    const auto look = [&](const QString &root, bool shortcuts) {
        // QDir takes an empty path as the current directory, which would otherwise be scanned.
        if (root.isEmpty())
            return;
        const QDir folder(root);
        for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            const QString path = Platform::standardizedPath(folder.filePath(name));
            // Links are never followed out of the folder, and only Parvel's own folders count;
            // what a live run is making is no orphan.
            if (QFileInfo(path).isSymLink() || named.contains(path) || WorkInProgress::isClaimedByLiveRun(path))
                continue;
            // "Mail.app" without the config file is passed over, and so is "Mail" with it. For a
            // profile the marker's presence is enough; its content is not read.
            const bool ours =
                shortcuts ? name.endsWith(u".app"_s) && QFileInfo::exists(path + u"/Contents/Resources/clone-config.json"_s)
                          : QFileInfo::exists(path + u'/' + QLatin1StringView(profileMarkerFilename));
            if (ours)
                orphans.append({path, shortcuts ? OrphanedFolder::Kind::shortcut : OrphanedFolder::Kind::profile,
                                calculateProfileSizeBytes(path), path, removeCommand(u"rm -r --"_s, {path})});
        }
    };
    look(shortcutsRoot, true);
    look(profilesRoot, false);
    // A menu entry goes with its icon; one whose shortcut a clone names, or a live run is
    // making, stays.
    for (const Platform::ApplicationRegistry::RegisteredEntry &entry : Platform::ApplicationRegistry::registeredEntries()) {
        const QString shortcut = entry.bundlePath.isEmpty() ? QString() : Platform::standardizedPath(entry.bundlePath);
        if (named.contains(shortcut) || WorkInProgress::isClaimedByLiveRun(entry.entryPath) ||
            (!shortcut.isEmpty() && WorkInProgress::isClaimedByLiveRun(shortcut)))
            continue;
        QStringList files{entry.entryPath};
        const QString icon = shortcut.isEmpty() ? QString() : Platform::ApplicationRegistry::iconPath(shortcut);
        if (!icon.isEmpty() && QFileInfo(icon).isFile())
            files.append(icon);
        // Counts the same files the command removes: an entry of 400 bytes with an icon of 2000
        // gives 2400.
        quint64 bytes = 0;
        for (const QString &file : std::as_const(files))
            bytes += quint64(QFileInfo(file).size());
        orphans.append({entry.entryPath, OrphanedFolder::Kind::menuEntry, bytes, shortcut, removeCommand(u"rm --"_s, files)});
    }
    return orphans;
}

} // namespace CloneProcessCoordinator
