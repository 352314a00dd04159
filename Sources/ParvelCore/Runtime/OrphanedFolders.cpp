#include "ParvelCore/Runtime/OrphanedFolders.h"

#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/Files/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {

QList<OrphanedFolder> findOrphanedFolders(const QList<CloneInstance> &clones, const QString &profilesRoot,
                                          const QString &shortcutsRoot)
{
    QSet<QString> named;
    for (const CloneInstance &clone : clones) {
        if (!clone.profileDirectoryPath.isEmpty())
            named.insert(Platform::standardizedPath(clone.profileDirectoryPath));
        if (!clone.shortcutBundlePath.isEmpty())
            named.insert(Platform::standardizedPath(clone.shortcutBundlePath));
    }
    QList<OrphanedFolder> orphans;
    const auto look = [&](const QString &root, bool shortcuts) {
        if (root.isEmpty())
            return;
        const QDir folder(root);
        for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            const QString path = Platform::standardizedPath(folder.filePath(name));
            // Links are never followed out of the folder, and only Parvel's own folders count;
            // what a live run is making is no orphan.
            if (QFileInfo(path).isSymLink() || named.contains(path) || WorkInProgress::isClaimedByLiveRun(path))
                continue;
            const bool ours =
                shortcuts ? name.endsWith(u".app"_s) && QFileInfo::exists(path + u"/Contents/Resources/clone-config.json"_s)
                          : QFileInfo::exists(path + u'/' + QLatin1StringView(profileMarkerFilename));
            if (ours)
                orphans.append({path, shortcuts, calculateProfileSizeBytes(path), u"rm -r -- "_s + shellQuote(path)});
        }
    };
    look(shortcutsRoot, true);
    look(profilesRoot, false);
    return orphans;
}

} // namespace CloneProcessCoordinator
