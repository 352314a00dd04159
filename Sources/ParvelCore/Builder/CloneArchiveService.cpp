#include "ParvelCore/Builder/CloneArchiveService.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/ZipArchiveError.h"
#include "Platform/Formats/ZipArchiveWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CloneArchiveService {
namespace {

[[noreturn]] void exportFailed(const QString &detail)
{
    throw ParvelError::bundleCreationFailed(u"Archive export failed: "_s + detail);
}

// Only a file (or a link, which a rename replaces without following it) may make way for
// the archive; a folder never does.
void requireReplaceable(const QString &path)
{
    const std::optional<Platform::FileStatus> info = Platform::fileStatus(path);
    if (info && info->kind == Platform::EntryKind::folder)
        exportFailed(path + u" is a folder; only a file there can be replaced by the archive."_s);
    if (info && info->kind != Platform::EntryKind::regularFile && info->kind != Platform::EntryKind::symlink)
        exportFailed(path + u" is not a regular file; only a file there can be replaced by the archive."_s);
}

struct TreeCounts {
    int files = 0;
    int symlinks = 0;
};

// Notes the tree at `folder` in the archive under `prefix` ("…/"): regular files and folders
// only, links counted and left out, never followed; the profile marker and preview icons are
// left out at every depth.
TreeCounts addTreeWithoutSymlinks(Platform::ZipArchiveWriter &writer, const QString &folder, const QByteArray &prefix)
{
    TreeCounts counts;
    const QSet<QString> leftOut{QLatin1String(CloneProcessCoordinator::profileMarkerFilename), QLatin1String(previewIconName)};
    Platform::FileTree::walk(folder, leftOut, [&](const Platform::FileTree::WalkEntry &entry) {
        const QByteArray name = prefix + entry.relativePath;
        switch (entry.status.kind) {
        case Platform::EntryKind::symlink:
            ++counts.symlinks;
            break;
        case Platform::EntryKind::folder:
            writer.addDirectory(name + '/', entry.status.permissions & 0777);
            break;
        case Platform::EntryKind::regularFile:
            writer.addFile(name, entry.path, entry.status);
            ++counts.files;
            break;
        default:
            break;
        }
    });
    return counts;
}

struct ClaimRelease {
    QString path;
    ~ClaimRelease() { WorkInProgress::release(path); }
};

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
    // A name of its own: two exports to one path never write into one partial archive.
    const QString partPath = folder + u"/."_s + destination.fileName() + u'.' +
                             Json::formatUuid(QUuid::createUuid()).left(8) + u".part"_s;
    // The partial archive (and the writer's temporary copies beside it) of a killed run is
    // removed by the next one.
    WorkInProgress::claim(partPath);
    const ClaimRelease released{partPath};
    // The archive can hold the clone's environment, proxy credentials and logins: only its
    // owner may read it, from its first byte (the writer keeps the mode of the file it replaces).
    Platform::createEmptyFile(partPath, Platform::Access::ownerOnly);

    ExportResult result;
    result.archivePath = archivePath;
    try {
        const QByteArray top = "parvel-export-" + Json::formatUuid(QUuid::createUuid()).toUtf8() + '/';
        Platform::ZipArchiveWriter writer(partPath);
        writer.addDirectory(top, 0755);
        writer.addData(top + manifestFileName, manifest.encoded());
        const QString &profile = clone.profileDirectoryPath;
        if (includeProfileData && !profile.isEmpty() && QFileInfo::exists(profile)) {
            const QByteArray prefix = top + profileDataFolderName + '/';
            writer.addDirectory(prefix, 0755);
            const TreeCounts counts = addTreeWithoutSymlinks(writer, profile, prefix);
            result.copiedFileCount = counts.files;
            result.skippedSymlinkCount = counts.symlinks;
        }
        const auto onFile = [&](int number, int count, const QByteArray &name) {
            onStep.step(number, count, QString::fromUtf8(name.mid(top.size())));
        };
        writer.commit(onFile, onStep.onBytes);
    } catch (const Platform::ZipArchiveError &error) {
        QFile::remove(partPath);
        exportFailed(error.message());
    }

    // Measured before it takes its place, where another export may replace it at once.
    if (const std::optional<Platform::FileStatus> info = Platform::fileStatus(partPath))
        result.archiveBytes = info->size;
    // A rename replaces a file (or a link) in one step and fails on a folder that appeared
    // meanwhile, so the old archive stays whole until the new one is complete.
    requireReplaceable(archivePath);
    try {
        Platform::moveReplacing(partPath, destination.absoluteFilePath());
    } catch (const Platform::FileError &error) {
        QFile::remove(partPath);
        throw Platform::FileError(archivePath, QFileDevice::RenameError, error.reason(), error.errorNumber());
    }
    return result;
}

} // namespace CloneArchiveService
