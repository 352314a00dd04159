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

bool CloneFootprint::isOf(const CloneInstance &clone) const
{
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

QList<CloneInstance> CloneFootprint::records(const QList<CloneFootprint> &footprints)
{
    QList<CloneInstance> clones;
    clones.reserve(footprints.size());
    for (const CloneFootprint &footprint : footprints)
        clones.append(footprint.record());
    return clones;
}
