/*
 * Replaces a file as a whole and sets undecodable ones aside under a free name. Both report
 * failure through their return value, and only the write also gives a reason.
 */
#include "Platform/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Platform {

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return failed(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // A return before commit() leaves the target alone: QSaveFile discards its temporary file when
    // destroyed.
    if (file.write(data) != data.size())
        return failed(file.errorString());
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

QString moveAsideCorrupt(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    // The stamp counts whole seconds, so a second move within the same one ends in "-2", a third
    // in "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QStringLiteral("-%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace Platform
