#include "Parvel/ViewModel/CloneFootprint.h"

QList<CloneFootprint> CloneFootprint::of(const QList<CloneInstance> &clones)
{
    QList<CloneFootprint> footprints;
    footprints.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        footprints.append({clone.id, clone.name, clone.kind, clone.sourceAppPath, clone.shortcutBundlePath,
                           clone.shortcutBundleIdentifier, clone.profileDirectoryPath, clone.previewIconPath,
                           clone.environmentVariables});
    return footprints;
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
