#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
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
    // Last change of content and of status, nanoseconds since the epoch: with the identity and
    // the size they tell whether a file is still the version a process last wrote or read.
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;
};

// Who may read what this layer creates: everyone the umask allows, or the owner alone (files
// 0600, folders 0700), set when the item is made, never afterwards.
enum class Access { shared, ownerOnly };

// Nothing when nothing is at the path (or it cannot be examined).
std::optional<FileStatus> fileStatus(const QString &path);
// Something is at the path: a file, a folder or a link (even a dangling one).
bool existsAt(const QString &path);
// The target text of the link at the path, exactly as stored; nothing when it is no link.
std::optional<QString> linkTarget(const QString &path);

// Whether the folder at the path (links followed) can be listed. `missing` only when nothing
// is there and nothing on the way is broken (not made yet, or taken away); `unlistable` when a
// link on the way leads nowhere (a mount gone), something other than a folder stands in its
// place or on the way, or the system refuses (no permission, an I/O error, a loop of links).
// A pipe or device in its place is refused without being opened for reading.
enum class FolderAccess { missing, listable, unlistable };
FolderAccess folderAccess(const QString &path);

// Whether a write waits until its data is on the disk. What describes only processes that
// run now (a runtime record), and what is made again from the store (a shortcut's files, a
// thumbnail), need not: a launch or a creation should not wait for a busy disk.
enum class Durability { synced, unsynced };

// Writes to a temporary file "<name>.XXXXXX" in the same folder, then renames it over the
// target, so a reader sees the old or the new content, never a part. Creates the folder
// first. A shared file that replaces one keeps that one's permissions; an owner-only file is
// always 0600. On failure the old file is untouched.
void writeFileAtomically(const QString &path, const QByteArray &data, Access access = Access::shared,
                         Durability durability = Durability::synced);
// Writes each file as writeFileAtomically does, waiting until its data is on the disk, but all
// of them together: one commit of the file system's journal and one flush of the disk's cache
// for all (a journal commits in order, as the renames of every atomic write rely on), then
// each is renamed into place, in the order given. One that fails is left as it was and the
// others are still written; the first failure is thrown at the end.
struct FileContent {
    QString path;
    QByteArray data;
};
void writeFilesAtomically(const QList<FileContent> &files, Access access = Access::shared);
// Removes what an interrupted writeFileAtomically of `path` left beside it: files
// "<name>.XXXXXX" last changed longer than `age` ago (younger ones may be another writer's).
void removeStaleTemporaryFiles(const QString &path, std::chrono::seconds age);

// Moves a file that could not be decoded aside as "<name>.corrupt-<UTC timestamp>", so a
// later save never replaces data that a newer reader might still recover. Returns the new
// path, or an empty text when nothing is at the path.
QString moveAsideCorrupt(const QString &path);

// Creates the folder and its missing parents, each new one with the given access; existing
// folders are left as they are. Fails with the system's reason (a file in the way, no
// permission, a read-only volume).
void createFolders(const QString &path, Access access = Access::shared);
// Creates one folder with these permissions; anything already at the path fails.
void createFolder(const QString &path, unsigned permissions);
// Makes the folder when nothing is at the path, in one step no other process can share:
// false when something (even a dangling link) is there.
bool createFolderExclusively(const QString &path);
// Removes the folder when it is empty; a folder with anything in it, a link (never followed)
// or nothing at all stays as it is.
void removeFolderIfEmpty(const QString &path);
// Creates an empty file where nothing is yet (a link in the way is not followed).
void createEmptyFile(const QString &path, Access access);

// Copies one file (a link at the source followed) to the destination, replacing whatever is
// there: a file, a folder tree, or a link, which is removed rather than written through.
void copyFile(const QString &source, const QString &destination);
// Renames in one step, replacing a file or a link at the destination (never what a link
// points at); a folder there is never replaced.
void moveReplacing(const QString &source, const QString &destination);
// Puts the entry `built` (a file, a link or a folder tree) at `target` in one step, whatever is
// there: a folder tree there too is swapped out whole, and is then left at `built` for the
// caller to remove. No moment has `target` missing or half made. Throws FileError when nothing
// moved (another file system, `built` missing).
void swapIntoPlace(const QString &built, const QString &target);
// Sets the permission bits of the file or folder (a link at the path followed).
void setPermissions(const QString &path, unsigned permissions);

// The content of a regular file of at most `maxBytes`, following links. The file is opened
// without blocking and examined before anything is read, so a pipe or device in its place
// never blocks the caller or fills its memory. Fails with the system's error when it cannot
// be opened or read (isMissing() when nothing is there), and with a reason of its own (error
// number 0) for a pipe, device, folder or file over the cap.
QByteArray readRegularFile(const QString &path, qint64 maxBytes);
// The same, with nothing for every failure.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes);

} // namespace Platform
