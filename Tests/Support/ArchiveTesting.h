#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <sys/stat.h>

// Helpers for the backup-archive tests: the files of a tree and hand-made zip archives.
namespace ArchiveTesting {

// Every regular file below the folder (relative path → contents), links not followed.
QMap<QString, QByteArray> filesBelow(const QString &folder);

// One entry of a hand-made archive. The mode's type bits decide what the entry claims to be.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    mode_t mode = S_IFREG | 0644;
    const char *password = nullptr;
};
// Written with libzip directly, bypassing every check of the archive service.
bool writeRawZip(const QString &path, const QList<RawEntry> &entries);

} // namespace ArchiveTesting
