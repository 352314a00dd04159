/*
 * Turns clone records into immutable footprints and back. Copying a Qt text shares its buffer, so
 * a footprint from of() lets isOf() compare buffers instead of characters; footprintsOf() uses
 * that to decide which earlier entries stay. recordsOf() rebuilds plain records in the same order.
 */
#include "Parvel/ViewModel/CloneFootprint.h"

#include <utility>

CloneFootprints footprintsOf(const QList<CloneInstance> &clones, CloneFootprints earlier, quint64 *made)
{
    // Moved, not copied: a second holder here would leave the list undetached and rule out
    // changing it in place.
    return takenOverOrMade(
        clones, std::move(earlier),
        [](const std::shared_ptr<const CloneFootprint> &kept, const CloneInstance &clone) { return kept->isOf(clone); },
        [made](const CloneInstance &clone) {
            if (made)
                ++*made;
            return CloneFootprint::of(clone);
        });
}

std::shared_ptr<const CloneFootprint> CloneFootprint::of(const CloneInstance &clone)
{
    // Values are matched to fields by position, so this order must follow the struct's
    // declaration; two swapped texts would still compile.
    return std::make_shared<const CloneFootprint>(CloneFootprint{
        clone.id, clone.name, clone.kind, clone.sourceAppPath, clone.shortcutBundlePath, clone.shortcutBundleIdentifier,
        clone.profileDirectoryPath, clone.previewIconPath, clone.environmentVariables});
}

bool CloneFootprint::isOf(const CloneInstance &clone) const
{
    // An equal name in a buffer of its own counts as changed: the footprint is made anew, which
    // costs little and stays correct.
    return id == clone.id && kind == clone.kind && isKeptOf(name, clone.name) && isKeptOf(sourceAppPath, clone.sourceAppPath) &&
           isKeptOf(shortcutBundlePath, clone.shortcutBundlePath) && isKeptOf(shortcutBundleIdentifier, clone.shortcutBundleIdentifier) &&
           isKeptOf(profileDirectoryPath, clone.profileDirectoryPath) && isKeptOf(previewIconPath, clone.previewIconPath) &&
           isKeptOf(environmentVariables, clone.environmentVariables);
}

CloneInstance CloneFootprint::record() const
{
    CloneInstance clone;
    clone.id = id;
    clone.name = name;
    clone.kind = kind;
    clone.sourceAppPath = sourceAppPath;
    clone.shortcutBundlePath = shortcutBundlePath;
    clone.shortcutBundleIdentifier = shortcutBundleIdentifier;
    clone.profileDirectoryPath = profileDirectoryPath;
    clone.previewIconPath = previewIconPath;
    clone.environmentVariables = environmentVariables;
    return clone;
}

QList<CloneInstance> recordsOf(const CloneFootprints &footprints)
{
    QList<CloneInstance> clones;
    clones.reserve(footprints.size());
    // Pointers are followed unchecked, so the list must hold no null.
    for (const std::shared_ptr<const CloneFootprint> &footprint : footprints)
        clones.append(footprint->record());
    return clones;
}
