#pragma once

#include <QString>

namespace Platform {

// An advisory lock between processes (flock) on a lock file, held while the object lives.
// The system releases it when its holder dies, so a crashed holder never blocks the others.
class FileLock {
public:
    // Creates the lock file (owner-only) when it is missing and waits for the lock. Throws
    // FileError naming the file when a link, a folder, anything but a regular file, or another
    // user's file is in its place. On a file system without such locks it goes on unlocked
    // and says so once on standard error.
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace Platform
