#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Writes to a temporary file in the same folder, then renames it over the target, so a
// reader sees the old or the new content, never a part. Creates the folder first.
// Returns false (and sets `error` when given) on failure; the old file is then untouched.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Moves a file that could not be decoded aside as "<name>.corrupt-<UTC timestamp>", so a
// later save never replaces data that a newer reader might still recover. Returns the new
// path, or an empty text when nothing was moved.
QString moveAsideCorrupt(const QString &path);

} // namespace Platform
