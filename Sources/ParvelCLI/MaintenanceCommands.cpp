#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Runtime/CacheCleaning.h"
#include "Platform/ByteCountFormatter.h"

namespace ParvelCLI {

void runCleanCache(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool all = hasFlag(QStringLiteral("--all"), args);
    const ParvelStore store = openStore();
    const QList<CloneInstance> clones =
        all ? store.loadClones()
            : QList<CloneInstance>{requireClone(args, QStringLiteral("Usage: parvel clean-cache <id-or-name | --all> [--json]"), store)};

    quint64 freedBytes = 0;
    qint64 removedFileCount = 0;
    for (const CloneInstance &clone : clones) {
        // A failure ends the command; caches already cleaned stay cleaned.
        const CloneProcessCoordinator::CacheCleanResult result =
            CloneProcessCoordinator::cleanDisposableCaches(clone.profileDirectoryPath, store.profilesDirectory(), clone.id);
        freedBytes += result.freedBytes;
        removedFileCount += result.removedFileCount;
    }

    const QString report = QStringLiteral("Cleaned caches across %1 clone(s) — freed %2 (%3 files, logins kept)")
                               .arg(clones.size())
                               .arg(Platform::formatByteCount(qint64(freedBytes), Platform::ByteCountStyle::File))
                               .arg(removedFileCount);
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("cloneCount"), qint64(clones.size()))
                      .set(QStringLiteral("freedBytes"), qint64(freedBytes))
                      .set(QStringLiteral("removedFileCount"), removedFileCount)
                      .object());
        return;
    }
    printLine(report);
}

} // namespace ParvelCLI
