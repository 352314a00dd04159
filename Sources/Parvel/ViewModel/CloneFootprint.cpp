#include "Parvel/ViewModel/CloneFootprint.h"

#include <utility>

// Both lists keep their order: walking them side by side meets a record put in as one the
// earlier list lacks, and a record taken out as one to step over.
QList<CloneFootprint> CloneFootprint::of(const QList<CloneInstance> &clones, QList<CloneFootprint> earlier)
{
    QList<CloneFootprint> footprints;
    footprints.reserve(clones.size());
    qsizetype next = 0;
    for (const CloneInstance &clone : clones) {
        const auto listedAt = [&](qsizetype i) { return i < earlier.size() && earlier.at(i).id == clone.id; };
        if (!listedAt(next) && listedAt(next + 1))
            ++next;
        if (listedAt(next) && earlier.at(next).isOf(clone)) {
            footprints.append(std::move(earlier[next++]));
            continue;
        }
        if (listedAt(next))
            ++next;
        footprints.append(of(clone));
    }
    return footprints;
}

CloneFootprint CloneFootprint::of(const CloneInstance &clone)
{
    return {clone.id, clone.name, clone.kind, clone.sourceAppPath, clone.shortcutBundlePath, clone.shortcutBundleIdentifier,
            clone.profileDirectoryPath, clone.previewIconPath, clone.environmentVariables};
}

bool CloneFootprint::isOf(const CloneInstance &clone) const
{
    return id == clone.id && kind == clone.kind && name.isSharedWith(clone.name) &&
           sourceAppPath.isSharedWith(clone.sourceAppPath) && shortcutBundlePath.isSharedWith(clone.shortcutBundlePath) &&
           shortcutBundleIdentifier.isSharedWith(clone.shortcutBundleIdentifier) &&
           profileDirectoryPath.isSharedWith(clone.profileDirectoryPath) && previewIconPath.isSharedWith(clone.previewIconPath) &&
           environmentVariables.isSharedWith(clone.environmentVariables);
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
