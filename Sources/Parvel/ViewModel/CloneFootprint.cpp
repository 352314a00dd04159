#include "Parvel/ViewModel/CloneFootprint.h"

#include <utility>

QList<CloneFootprint> CloneFootprint::of(const QList<CloneInstance> &clones, QList<CloneFootprint> earlier)
{
    return takenOverOrMade(
        clones, std::move(earlier), [](const CloneFootprint &kept, const CloneInstance &clone) { return kept.isOf(clone); },
        [](const CloneInstance &clone) { return of(clone); });
}

CloneFootprint CloneFootprint::of(const CloneInstance &clone)
{
    return {clone.id, clone.name, clone.kind, clone.sourceAppPath, clone.shortcutBundlePath, clone.shortcutBundleIdentifier,
            clone.profileDirectoryPath, clone.previewIconPath, clone.environmentVariables};
}

namespace {

// Empty texts are equal without sharing their memory: a record read again, or copied, may hold
// an empty text of its own, and its footprint would otherwise be made again at every change.
template <class Text>
bool sameAs(const Text &kept, const Text &now)
{
    return kept.isSharedWith(now) || (kept.isEmpty() && now.isEmpty());
}

} // namespace

bool CloneFootprint::isOf(const CloneInstance &clone) const
{
    return id == clone.id && kind == clone.kind && sameAs(name, clone.name) && sameAs(sourceAppPath, clone.sourceAppPath) &&
           sameAs(shortcutBundlePath, clone.shortcutBundlePath) && sameAs(shortcutBundleIdentifier, clone.shortcutBundleIdentifier) &&
           sameAs(profileDirectoryPath, clone.profileDirectoryPath) && sameAs(previewIconPath, clone.previewIconPath) &&
           sameAs(environmentVariables, clone.environmentVariables);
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

QList<CloneInstance> CloneFootprint::records(const QList<CloneFootprint> &footprints)
{
    QList<CloneInstance> clones;
    clones.reserve(footprints.size());
    for (const CloneFootprint &footprint : footprints)
        clones.append(footprint.record());
    return clones;
}
