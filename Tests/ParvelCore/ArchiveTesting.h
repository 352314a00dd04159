#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

#include <sys/stat.h>

// Helpers for the backup-archive tests: files on disk and hand-made zip archives.
namespace ArchiveTesting {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every regular file below the folder (relative path → contents), links not followed.
QMap<QString, QByteArray> filesBelow(const QString &folder);
// Every path below the folder, links included and not followed, sorted.
QStringList pathsBelow(const QString &folder);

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
