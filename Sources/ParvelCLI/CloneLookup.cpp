/*
 * Gives the commands their shared access to stored clones: opening the store, finding the clone an
 * argument names, and letting a clone take over a profile folder. Problems end the command through
 * fail, while things the user should merely know are printed as notes and the command goes on.
 */
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Files/FileError.h"
#include "Platform/Formats/Json.h"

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
    // Notes from the lookup are printed only when a clone was found; otherwise the not-found error
    // stands alone.
    QStringList notes;
    if (std::optional<CloneInstance> clone = store.findClone(*query, &notes)) {
        for (const QString &note : std::as_const(notes))
            printNote(note);
        return *clone;
    }
    fail(ParvelError::cloneNotFound(*query).localizedDescription(VantoLanguage::current()));
}

void adoptOrphanedProfile(const CloneInstance &clone, const ParvelStore &store)
{
    std::optional<QUuid> named;
    try {
        // The records are passed as a callable, so they are read when the coordinator asks for
        // them, not before the call.
        named = CloneProcessCoordinator::adoptOrphanedProfile(clone, [&store] { return store.loadClones(); });
    } catch (const Platform::FileError &error) {
        // Only a FileError becomes this message; other exceptions pass through to the caller.
        fail(QStringLiteral("The profile folder %1 carries the marker of a clone no record holds, and it could not be "
                            "given to %2: %3")
                 .arg(clone.profileDirectoryPath, clone.name, QString::fromUtf8(error.what())));
    }
    // Holds the clone ID the marker carried before; empty means nothing was taken over, and
    // nothing is printed.
    if (named)
        printNote(QStringLiteral("%1 took over its profile folder %2, whose marker named %3, a clone no record holds.")
                      .arg(clone.name, clone.profileDirectoryPath, Json::formatUuid(*named)));
}

} // namespace ParvelCLI
