/*
 * Remembers a file or folder by path plus device and inode number, so it can be found again after
 * a rename within its folder. create() packs the three values into a binary property list;
 * resolve() checks them, tries the recorded path first and then searches the folder around it.
 * Failure to create throws, while data that cannot be read or matched gives an empty result.
 */
#include "Platform/Files/FileBookmark.h"

#include "Platform/Formats/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace Platform::FileBookmark {
namespace {

const QString pathKey = QStringLiteral("path");
const QString deviceKey = QStringLiteral("device");
const QString inodeKey = QStringLiteral("inode");

// Inode numbers are unique only within one device, so both must match.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const Identity &, const Identity &) = default;
};

std::optional<Identity> identityOf(const QString &path)
{
    // stat() follows symbolic links, so a link has the identity of its target, and a dangling one
    // has none.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{quint64(info.st_dev), quint64(info.st_ino)};
}

std::optional<quint64> unsignedValue(const QVariant &value)
{
    bool ok = false;
    const quint64 number = value.toULongLong(&ok);
    // The type is checked too, because toULongLong() would also accept a text such as "12".
    if (!ok || (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::ULongLong))
        return std::nullopt;
    return number;
}

} // namespace

Error::Error(const QString &path, int errorNumber)
    : std::runtime_error(QStringLiteral("Could not make a bookmark for %1: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errorNumber)))
                             .toStdString())
    , m_errorNumber(errorNumber)
{
}

QByteArray create(const QString &path)
{
    const std::optional<Identity> identity = identityOf(path);
    if (!identity)
        throw Error(path, errno);
    return PropertyList::serialize(QVariantMap{{pathKey, path},
                                               {deviceKey, QVariant::fromValue(identity->device)},
                                               {inodeKey, QVariant::fromValue(identity->inode)}},
                                   PropertyList::Format::Binary);
}

std::optional<Resolution> resolve(const QByteArray &data)
{
    const std::optional<QVariant> parsed = PropertyList::parse(data);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap fields = parsed->toMap();
    const QString path = fields.value(pathKey).toString();
    const std::optional<quint64> device = unsignedValue(fields.value(deviceKey));
    const std::optional<quint64> inode = unsignedValue(fields.value(inodeKey));
    // A relative path is refused, as it would depend on the current directory.
    if (fields.value(pathKey).typeId() != QMetaType::QString || !QDir::isAbsolutePath(path) || !device || !inode)
        return std::nullopt;
    const Identity recorded{*device, *inode};

    // Whatever now sits at the path wins, even with another identity; the flag then tells the
    // caller. A file replaced by renaming a new one over it usually ends up here, with a new inode
    // and the flag true.
    if (const std::optional<Identity> current = identityOf(path))
        return Resolution{path, *current != recorded};
    // Gone from its path: look for the same item under another name beside it.
    const QFileInfo original(path);
    const QDir folder = original.absoluteDir();
    // Hidden and system entries are listed so that a rename to a dotted name is still found.
    // Subfolders are not searched, and a folder that is gone gives an empty list.
    const QStringList siblings =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : siblings) {
        const QString candidate = folder.absoluteFilePath(name);
        // An entry that cannot be examined yields an empty optional, which never equals the
        // recorded identity, so the search moves on.
        if (identityOf(candidate) == recorded)
            return Resolution{candidate, true};
    }
    return std::nullopt;
}

} // namespace Platform::FileBookmark
