#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Single files and folders. Every operation that can fail throws FileError with the path and
// the system's reason; the questions (what is there, how it reads) answer with nothing.
namespace Platform {

enum class EntryKind { missing, folder, regularFile, symlink, other };

// What is at a path, a link at its end examined itself, not followed.
struct FileStatus {
    EntryKind kind = EntryKind::missing;
    // Logical size in bytes.
    quint64 size = 0;
    // Permission bits (with set-id and sticky bits).
    unsigned permissions = 0;
    // Last modification, seconds since the epoch.
    qint64 modified = 0;
    // Which file it is: together they name one file for as long as it exists.
    quint64 device = 0;
    quint64 inode = 0;
};

// Nothing when nothing is at the path (or it cannot be examined).
std::optional<FileStatus> fileStatus(const QString &path);
// Something is at the path: a file, a folder or a link (even a dangling one).
bool existsAt(const QString &path);
// The target text of the link at the path, exactly as stored; nothing when it is no link.
std::optional<QString> linkTarget(const QString &path);

// Writes to a temporary file in the same folder, then renames it over the target, so a
// reader sees the old or the new content, never a part. Creates the folder first. On failure
// the old file is untouched.
void writeFileAtomically(const QString &path, const QByteArray &data);

// Moves a file that could not be decoded aside as "<name>.corrupt-<UTC timestamp>", so a
// later save never replaces data that a newer reader might still recover. Returns the new
// path, or an empty text when nothing is at the path.
QString moveAsideCorrupt(const QString &path);

// Creates the folder and its missing parents; an existing folder is fine. Fails with the
// system's reason (a file in the way, no permission, a read-only volume).
void createFolders(const QString &path);
// Creates one folder with these permissions; anything already at the path fails.
void createFolder(const QString &path, unsigned permissions);
// Removes the folder when it is empty; a folder with anything in it, a link (never followed)
// or nothing at all stays as it is.
void removeFolderIfEmpty(const QString &path);

// Copies one file (a link at the source followed) to the destination, replacing whatever is
// there: a file, a folder tree, or a link, which is removed rather than written through.
void copyFile(const QString &source, const QString &destination);
// Renames in one step, replacing a file or a link at the destination (never what a link
// points at); a folder there is never replaced.
void moveReplacing(const QString &source, const QString &destination);
// Sets the permission bits of the file or folder (a link at the path followed).
void setPermissions(const QString &path, unsigned permissions);

// The content of a regular file of at most `maxBytes`, following links. Nothing when the
// file is missing, unreadable, larger, or not a regular file: a pipe or device in its place
// is never opened for reading, so it cannot block the caller.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes);

} // namespace Platform
