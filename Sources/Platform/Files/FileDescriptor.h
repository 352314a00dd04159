#pragma once

#include "Platform/Files/Files.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// Open files and folders held by descriptor: the one way the platform layer walks folder
// trees without following a symbolic link it did not start from.
namespace Platform {

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded (a write may fail only here).
    bool close();

private:
    int m_fd;
};

// Opens the folder `name` inside the open folder `parent` without following a link; invalid,
// with errno set, when that fails (ELOOP or ENOTDIR for a link or a file in its place).
FileDescriptor openFolderAt(int parent, const QByteArray &name);

// What is at `name` inside the open folder, not following a link; nothing when it cannot be
// examined.
std::optional<FileStatus> fileStatusAt(int folder, const QByteArray &name);

// Opens `root` as named (it may be reached through a link), then each component of `relative`
// ("a/b") without following a link, so a link anywhere on that way makes the folder
// unreachable. Throws FileError naming the whole path.
FileDescriptor openFolderNoFollow(const QString &root, const QString &relative = {});

} // namespace Platform
