#pragma once

#include <QByteArray>
#include <QString>

// Files that hold secrets: read without following a link at the path, written so that no
// one else can ever open them.
namespace Platform {

struct NoFollowRead {
    enum class Status { missing, regularFile, notRegularFile, tooLarge, unreadable };

    Status status = Status::missing;
    QByteArray content;    // the regular file's bytes
    // A regular file owned by this user that group and others may neither read nor write.
    bool isPrivate = false;
    // Why the file is not private, not read or not a regular file, for a log line.
    QString problem;
};

// Reads what is at the path; a symbolic link there is not followed (notRegularFile), nor
// is a pipe or device opened for reading.
NoFollowRead readFileNoFollow(const QString &path, qint64 maxBytes);

// Puts a file of mode 0600 with `data` in place of whatever file or link is at the path
// (writeFileAtomically, owner-only): a new file beside it, created with 0600 and O_EXCL before
// a byte is written, then renamed over the path, so a link there is replaced, never written
// through. On failure (error set) the path is as it was and the new file is gone.
bool writePrivateFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
// Puts a file of mode 0600 with `data` at the path only where nothing is yet: made whole beside
// it, then linked into place, so of two writers one wins and the other leaves the winner's
// file as it is. False when something was there already or the file could not be made.
bool writePrivateFileExclusively(const QString &path, const QByteArray &data);

} // namespace Platform
