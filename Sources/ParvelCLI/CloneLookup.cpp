#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"

namespace ParvelCLI {

ParvelStore openStore()
{
    return ParvelStore(ParvelPaths::appSupportRoot());
}

QStringList storedShortcutPaths(const ParvelStore &store)
{
    QStringList paths;
    for (const CloneInstance &clone : store.loadClones())
        paths.append(clone.shortcutBundlePath);
    return paths;
}

CloneInstance requireClone(const QStringList &args, const QString &usageLine, const ParvelStore &store)
{
    const std::optional<QString> query = positionalArg(args);
    // A blank query would match the first stored clone; it names none.
    if (!query || query->trimmed().isEmpty())
        fail(usageLine);
    QStringList notes;
    if (std::optional<CloneInstance> clone = store.findClone(*query, &notes)) {
        for (const QString &note : std::as_const(notes))
            printNote(note);
        return *clone;
    }
    fail(ParvelError::cloneNotFound(*query).localizedDescription());
}

} // namespace ParvelCLI
