/*
 * Remembers a path together with the device and inode found there, and gives it back only while
 * both still match. create and resolve share the three keys, so renaming one makes resolve refuse
 * data already stored. Failures come back as an empty optional.
 */
#include "Platform/Bookmark.h"

#include "Platform/Folders.h"
#include "Platform/PropertyList.h"

#include <QFile>
#include <QVariantMap>

#include <sys/stat.h>

namespace Platform::Bookmark {
namespace {

const QString pathKey = QStringLiteral("path");
const QString deviceKey = QStringLiteral("device");
const QString inodeKey = QStringLiteral("inode");

std::optional<struct stat> statOf(const QString &path)
{
    struct stat info {};
    // stat follows symbolic links, so a link is identified by its target.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

} // namespace

std::optional<QByteArray> create(const QString &path)
{
    const QString absolute = standardizedPath(path);
    const std::optional<struct stat> info = statOf(absolute);
    if (!info)
        return std::nullopt;
    const QVariantMap record{
        {pathKey, absolute},
        {deviceKey, qint64(info->st_dev)},
        {inodeKey, qint64(info->st_ino)},
    };
    return PropertyList::serialize(record, PropertyList::Format::Binary);
}

std::optional<QString> resolve(const QByteArray &data)
{
    const std::optional<QVariant> parsed = PropertyList::parse(data);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap record = parsed->toMap();
    const QVariant path = record.value(pathKey);
    if (path.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<struct stat> info = statOf(path.toString());
    // Both numbers are compared because an inode is unique only within its device. A file replaced
    // by renaming another over it has a different inode and is refused, though the path exists.
    if (!info || record.value(deviceKey).toLongLong() != qint64(info->st_dev) ||
        record.value(inodeKey).toLongLong() != qint64(info->st_ino))
        return std::nullopt;
    return path.toString();
}

} // namespace Platform::Bookmark
