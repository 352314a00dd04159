#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// Writes to a temporary file in the same folder, then renames it over the target, so a
// reader sees the old or the new content, never a part. Creates the folder first.
// Returns false (and sets `error` when given) on failure; the old file is then untouched.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Moves a file that could not be decoded aside as "<name>.corrupt-<UTC timestamp>", so a
// later save never replaces data that a newer reader might still recover. Returns the new
// path, or an empty text when nothing was moved.
QString moveAsideCorrupt(const QString &path);

// Creates the folder and its missing parents; an existing folder is fine. Throws FileError
// with the system's reason (a file in the way, no permission, a read-only volume).
void createFolders(const QString &path);

// The content of a regular file of at most `maxBytes`, following links. Nothing when the
// file is missing, unreadable, larger, or not a regular file: a pipe or device in its place
// is never opened for reading, so it cannot block the caller.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes);

} // namespace Platform
