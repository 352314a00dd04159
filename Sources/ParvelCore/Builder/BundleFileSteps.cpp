#include "ParvelCore/Builder/BundleFileSteps.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

namespace BundleFileSteps {
namespace {

[[noreturn]] void fail(const QString &path, QFileDevice::FileError code, const QString &reason)
{
    throw Platform::FileError(path, code, reason);
}

} // namespace

bool existsAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void removeItem(const QString &path)
{
    const QFileInfo info(path);
    if (!existsAt(path))
        return;
    // QDir::removeRecursively removes links inside the tree without entering them; only the
    // top level needs care, since it would follow a link given as the folder itself.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed || existsAt(path))
        fail(path, QFileDevice::RemoveError, QStringLiteral("Could not remove the existing item"));
}

void makeFolder(const QString &path)
{
    Platform::createFolders(path);
}

void copyFile(const QString &source, const QString &destination)
{
    if (existsAt(destination))
        removeItem(destination);
    QFile file(source);
    if (!file.copy(destination))
        fail(destination, file.error(), file.errorString());
}

void setMode(const QString &path, unsigned mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        throw Platform::FileError::fromErrno(path, errno, QFileDevice::PermissionsError);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!Platform::writeFileAtomically(path, bytes, &error))
        fail(path, QFileDevice::WriteError, error);
}

void writeCloneConfig(const QString &contents, const CloneLaunchConfig &config)
{
    const QString path = contents + QStringLiteral("/Resources/clone-config.json");
    QString error;
    if (!Platform::writeFileAtomically(path, Json::encodePretty(config.toJson()), &error, Platform::Access::ownerOnly))
        fail(path, QFileDevice::WriteError, error);
}

void writePropertyList(const QString &path, const QVariantMap &dictionary)
{
    const QByteArray xml = Platform::PropertyList::serialize(dictionary);
    if (xml.isEmpty())
        fail(path, QFileDevice::WriteError, QStringLiteral("Could not serialize the property list"));
    writeFile(path, xml);
}

} // namespace BundleFileSteps
