#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace Platform {

// Who may read what this layer creates: everyone the umask allows, or the owner alone (files
// 0600, folders 0700), set when the item is made, never afterwards.
enum class Access { shared, ownerOnly };

// Writes to a temporary file "<name>.XXXXXX" in the same folder, then renames it over the
// target, so a reader sees the old or the new content, never a part. Creates the folder
// first. A shared file that replaces one keeps that one's permissions; an owner-only file is
// always 0600. Returns false (and sets `error` when given) on failure; the old file is then
// untouched.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                         Access access = Access::shared);

// Removes what an interrupted writeFileAtomically of `path` left beside it: files
// "<name>.XXXXXX" last changed longer than `age` ago (younger ones may be another writer's).
void removeStaleTemporaryFiles(const QString &path, std::chrono::seconds age);

// Moves a file that could not be decoded aside as "<name>.corrupt-<UTC timestamp>", so a
// later save never replaces data that a newer reader might still recover. Returns the new
// path, or an empty text when nothing was moved.
QString moveAsideCorrupt(const QString &path);

// Creates the folder and its missing parents, each new one with the given access; existing
// folders are left as they are. Throws FileError with the system's reason (a file in the way,
// no permission, a read-only volume).
void createFolders(const QString &path, Access access = Access::shared);

// Creates an empty file where nothing is yet (a link in the way is not followed). Throws
// FileError.
void createEmptyFile(const QString &path, Access access);

// The content of a regular file of at most `maxBytes`, following links. The file is opened
// without blocking and examined before anything is read, so a pipe or device in its place
// never blocks the caller or fills its memory. Throws FileError: with the system's error when
// it cannot be opened or read (isMissing() when nothing is there), and with a reason of its
// own for a pipe, device, folder or file over the cap.
QByteArray readRegularFile(const QString &path, qint64 maxBytes);
// The same, with nothing for every failure.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes);

} // namespace Platform
