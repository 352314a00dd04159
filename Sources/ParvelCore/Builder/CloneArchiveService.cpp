#include "ParvelCore/Builder/CloneArchiveService.h"

#include "ParvelCore/Builder/ZipArchiveError.h"
#include "ParvelCore/Builder/ZipArchiveWriter.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace CloneArchiveService {
namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void exportFailed(const QString &detail)
{
    throw ParvelError::bundleCreationFailed(u"Archive export failed: "_s + detail);
}

std::optional<struct stat> examine(const QByteArray &path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Only a file (or a link, which a rename replaces without following it) may make way for
// the archive; a folder never does.
void requireReplaceable(const QString &path)
{
    const std::optional<struct stat> info = examine(QFile::encodeName(path));
    if (info && S_ISDIR(info->st_mode))
        exportFailed(path + u" is a folder; only a file there can be replaced by the archive."_s);
    if (info && !S_ISREG(info->st_mode) && !S_ISLNK(info->st_mode))
        exportFailed(path + u" is not a regular file; only a file there can be replaced by the archive."_s);
}

struct TreeCounts {
    int files = 0;
    int symlinks = 0;
};

// Notes the tree at `folder` in the archive under `prefix` ("…/"): regular files and folders
// only, links counted and left out, never followed.
TreeCounts addTreeWithoutSymlinks(ZipArchiveWriter &writer, const QByteArray &folder, const QByteArray &prefix)
{
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        throw Platform::FileError(QFile::decodeName(folder), QFileDevice::ReadError, systemError(errno));
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);

    TreeCounts counts;
    for (const QByteArray &name : names) {
        if (name == CloneProcessCoordinator::profileMarkerFilename || name == previewIconName)
            continue;
        const QByteArray path = folder + '/' + name;
        const std::optional<struct stat> info = examine(path);
        if (!info)
            continue;
        if (S_ISLNK(info->st_mode)) {
            ++counts.symlinks;
        } else if (S_ISDIR(info->st_mode)) {
            writer.addDirectory(prefix + name + '/', info->st_mode & 0777);
            const TreeCounts inner = addTreeWithoutSymlinks(writer, path, prefix + name + '/');
            counts.files += inner.files;
            counts.symlinks += inner.symlinks;
        } else if (S_ISREG(info->st_mode)) {
            writer.addFile(prefix + name, path, *info);
            ++counts.files;
        }
    }
    return counts;
}

} // namespace

ExportResult exportClone(const CloneInstance &clone, const QString &archivePath, bool includeProfileData,
                         const Progress &onStep)
{
    const QFileInfo destination(archivePath);
    requireReplaceable(archivePath);

    CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.includesProfileData = includeProfileData;
    manifest.clone = clone;

    const QString folder = destination.absolutePath();
    if (!QDir().mkpath(folder))
        throw Platform::FileError(folder, QFileDevice::WriteError, u"Could not create the folder"_s);
    const QString partPath = folder + u"/."_s + destination.fileName() + u".part"_s;
    requireReplaceable(partPath);
    QFile::remove(partPath);
    // The archive can hold the clone's environment, proxy credentials and logins: only its
    // owner may read it, from its first byte (the writer keeps the mode of the file it replaces).
    Platform::createEmptyFile(partPath, Platform::Access::ownerOnly);

    ExportResult result;
    result.archiveURL = archivePath;
    try {
        const QByteArray top = "parvel-export-" + Json::formatUuid(QUuid::createUuid()).toUtf8() + '/';
        ZipArchiveWriter writer(partPath);
        writer.addDirectory(top, 0755);
        writer.addData(top + manifestFileName, manifest.encoded());
        const QByteArray profile = QFile::encodeName(clone.profileDirectoryPath);
        if (includeProfileData && !profile.isEmpty() && QFileInfo::exists(clone.profileDirectoryPath)) {
            const QByteArray prefix = top + profileDataFolderName + '/';
            writer.addDirectory(prefix, 0755);
            const TreeCounts counts = addTreeWithoutSymlinks(writer, profile, prefix);
            result.copiedFileCount = counts.files;
            result.skippedSymlinkCount = counts.symlinks;
        }
        writer.commit([&](int number, int count, const QByteArray &name) {
            if (onStep)
                onStep(number, count, QString::fromUtf8(name.mid(top.size())));
        });
    } catch (const ZipArchiveError &error) {
        QFile::remove(partPath);
        exportFailed(error.message());
    }

    // A rename replaces a file (or a link) in one step and fails on a folder that appeared
    // meanwhile, so the old archive stays whole until the new one is complete.
    requireReplaceable(archivePath);
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(destination.absoluteFilePath()).constData()) != 0)
        throw Platform::FileError(archivePath, QFileDevice::RenameError, systemError(errno));

    if (const std::optional<struct stat> info = examine(QFile::encodeName(destination.absoluteFilePath())))
        result.archiveBytes = quint64(std::max<off_t>(info->st_size, 0));
    return result;
}

} // namespace CloneArchiveService
