#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The size of the file system that holds a path, in bytes.
struct VolumeCapacity {
    qint64 totalBytes = 0;
    // What an unprivileged user may still write.
    qint64 availableBytes = 0;
};

// Nothing when nothing is at the path or its file system cannot be asked.
std::optional<VolumeCapacity> volumeCapacity(const QString &path);

} // namespace Platform
