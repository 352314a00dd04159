#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "Platform/Formats/Json.h"

#include <QString>
#include <QUuid>

namespace CloneProcessCoordinator {

// How much disk space one clone takes: logical sizes of regular files, links never followed.
// Every JSON key is required; totalBytes is derived and not stored.
struct StorageBreakdown {
    quint64 shortcutBundleBytes = 0;
    quint64 profileDataBytes = 0;
    quint64 thumbnailBytes = 0;
    qint64 profileFileCount = 0;
    bool shortcutExists = false;
    bool profileExists = false;
    // The profile folder cannot be listed though the record names one that is not simply
    // missing (no permission, a mount gone, a link leading nowhere, something else in its
    // place): its size is not known, which is not the same as nothing.
    bool profileUnreadable = false;

    quint64 totalBytes() const { return shortcutBundleBytes + profileDataBytes + thumbnailBytes; }

    static StorageBreakdown fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const StorageBreakdown &) const = default;
};

// Measures the clone's shortcut bundle, profile folder and preview icon. Never fails: what
// cannot be read counts as empty (a profile folder that cannot be listed is said to be
// unreadable), and a preview icon that is a link counts as nothing. Only
// the clone's own folders are walked: a shortcut that is no ".app" folder, or a profile folder
// its erase would refuse (a standard folder, no marker naming the clone), counts as empty.
StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone);

// The bytes of the regular files below the folder; 0 when nothing is there.
quint64 calculateProfileSizeBytes(const QString &path);

// Copies one profile's data into another profile folder, merging: source files replace
// destination entries of the same name, folders only in the destination stay. Links are
// neither copied nor followed on either side, and the marker, preview icons and the
// single-instance locks of running browsers ("SingletonLock", "SingletonSocket",
// "SingletonCookie") are left out at every depth. Afterwards the destination's marker names
// `targetCloneID`. Returns the number of files copied, 0 (and nothing created) when the
// source is missing. Throws Platform::FileError at the first folder that cannot be created
// or listed and at the first file that cannot be copied; the marker is then not written.
qint64 copyProfileDataSafely(const QString &sourcePath, const QString &destinationPath, const QUuid &targetCloneID);

} // namespace CloneProcessCoordinator
