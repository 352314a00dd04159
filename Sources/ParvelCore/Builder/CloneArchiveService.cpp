#include "ParvelCore/Builder/CloneArchiveService.h"

#include "ParvelCore/Builder/ZipArchiveError.h"
#include "ParvelCore/Builder/ZipArchiveReader.h"
#include "ParvelCore/Builder/ZipArchiveWriter.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/FileError.h"
#include "Platform/FileTree.h"
#include "Platform/Files.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace CloneArchiveService {
namespace {

const QByteArray manifestName = "clone-manifest.json";
const QByteArray profileDataName = "profile-data";
// Never carried in an archive, at any depth.
const QByteArray markerName = ".parvel-profile";
const QByteArray previewName = "preview.png";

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
        if (name == markerName || name == previewName)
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

// A manifest is a few kilobytes; anything near this is no manifest.
constexpr qint64 manifestSizeLimit = 64 * 1024 * 1024;

// A private folder in the temporary folder, removed with everything inside when it goes.
class StagingFolder {
public:
    explicit StagingFolder(const QString &prefix)
        : m_path(QDir::tempPath() + u'/' + prefix + Json::formatUuid(QUuid::createUuid()))
    {
        if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0)
            throw Platform::FileError::fromErrno(m_path, errno, QFileDevice::WriteError);
    }
    ~StagingFolder()
    {
        try {
            Platform::FileTree::removeContents(m_path);
        } catch (const Platform::FileError &) {
        }
        ::rmdir(QFile::encodeName(m_path).constData());
    }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The manifest at the top of the folder, else in the first of its direct children that has one.
std::optional<QString> locateManifest(const QString &folder)
{
    const QString name = QString::fromLatin1(manifestName);
    const QString top = QDir(folder).filePath(name);
    if (QFileInfo::exists(top))
        return top;
    const QStringList children =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &child : children) {
        const QString candidate = QDir(folder).filePath(child + u'/' + name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

CloneCreateSpec creationRequestFor(const CloneInstance &clone, const QString &outputDirectory,
                                   bool registerWithLaunchServices, bool addToDock)
{
    CloneCreateSpec spec;
    spec.kind = clone.kind;
    spec.name = clone.name;
    spec.sourceAppPath = clone.sourceAppPath;
    spec.webURL = clone.webURL;
    spec.webUserAgent = clone.webUserAgent;
    spec.strategy = clone.strategy;
    spec.outputDirectory = outputDirectory;
    spec.iconStyle = clone.iconStyle;
    spec.dockEffects = clone.dockEffects;
    spec.appearance = clone.appearance;
    spec.keepDockProxy = clone.keepDockProxy;
    spec.autoRestartOnExit = clone.autoRestartOnExit;
    spec.eraseDataOnExit = clone.eraseDataOnExit;
    spec.shareVSCodeExtensions = clone.shareVSCodeExtensions;
    spec.isolateHomeAndKeychain = clone.isolateHomeAndKeychain;
    spec.customArguments = clone.customArguments;
    spec.environmentVariables = clone.environmentVariables;
    spec.infoPlistOverrides = clone.infoPlistOverrides;
    spec.enableOpenWithAndURLForwarding = clone.enableOpenWithAndURLForwarding;
    spec.symlinkShare = clone.symlinkShare;
    spec.proxy = clone.proxy;
    spec.notes = clone.notes;
    spec.registerWithLaunchServices = registerWithLaunchServices;
    spec.addToDock = addToDock;
    return spec;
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

    ExportResult result;
    result.archiveURL = archivePath;
    try {
        const QByteArray top = "parvel-export-" + Json::formatUuid(QUuid::createUuid()).toUtf8() + '/';
        ZipArchiveWriter writer(partPath);
        writer.addDirectory(top, 0755);
        writer.addData(top + manifestName, manifest.encoded());
        const QByteArray profile = QFile::encodeName(clone.profileDirectoryPath);
        if (includeProfileData && !profile.isEmpty() && QFileInfo::exists(clone.profileDirectoryPath)) {
            const QByteArray prefix = top + profileDataName + '/';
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

CloneInstance importClone(const QString &archivePath, const QString &outputDirectory, const QString &profilesRoot,
                          const QString &runtimeRoot, const QString &thumbnailsRoot, bool registerWithLaunchServices,
                          bool addToDock, const std::optional<QString> &launcherBinaryOverride, const Progress &onStep)
{
    if (!examine(QFile::encodeName(archivePath)))
        throw ParvelError::bundleCreationFailed(u"Backup archive not found at "_s + archivePath);
    std::optional<ZipArchiveReader> reader;
    try {
        reader.emplace(archivePath);
    } catch (const ZipArchiveError &error) {
        throw ParvelError::bundleCreationFailed(u"Could not inspect backup archive: "_s + error.message());
    }
    for (const ZipEntry &entry : reader->entries())
        if (!ZipArchiveReader::isSafeName(entry.name) || entry.kind == ZipEntry::Kind::SymbolicLink ||
            entry.kind == ZipEntry::Kind::Special)
            throw ParvelError::unsafeCleanupPath(u"Rejected unsafe archive entry path: "_s + QString::fromUtf8(entry.name));

    const StagingFolder staging(u"parvel-import-"_s);
    try {
        reader->extractAll(staging.path(), [&](int number, int count, const QByteArray &name) {
            if (onStep)
                onStep(number, count, QString::fromUtf8(name));
        });
    } catch (const ZipArchiveError &error) {
        throw ParvelError::bundleCreationFailed(u"Could not extract backup archive: "_s + error.message());
    }

    const std::optional<QString> manifestPath = locateManifest(staging.path());
    if (!manifestPath)
        throw ParvelError::bundleCreationFailed(
            vantoText(u"Invalid Parvel backup archive: clone-manifest.json was not found."_s,
                      u"Geçersiz Parvel yedek arşivi: clone-manifest.json bulunamadı."_s, VantoLanguage::current()));
    const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(*manifestPath, manifestSizeLimit);
    if (!bytes)
        throw Platform::FileError(*manifestPath, QFileDevice::ReadError, u"Could not read the clone manifest"_s);
    const CloneArchiveManifest manifest = CloneArchiveManifest::decode(*bytes);

    const CloneInstance created = CloneBundleBuilder::createClone(
        creationRequestFor(manifest.clone, outputDirectory, registerWithLaunchServices, addToDock), profilesRoot,
        runtimeRoot, thumbnailsRoot, launcherBinaryOverride);

    const QString profileData = QFileInfo(*manifestPath).dir().filePath(QString::fromUtf8(profileDataName));
    if (QFileInfo(profileData).isDir()) {
        Platform::FileTree::copy(profileData, created.profileDirectoryPath,
                                 {Platform::FileTree::SymlinkPolicy::skip,
                                  {QString::fromUtf8(markerName), QString::fromUtf8(previewName)}});
        Platform::writeFileAtomically(QDir(created.profileDirectoryPath).filePath(QString::fromUtf8(markerName)),
                                      Json::formatUuid(created.id).toUtf8());
        CloneProcessCoordinator::prepareProfileDirectory(created.makeLaunchConfig(runtimeRoot));
    }
    return created;
}

} // namespace CloneArchiveService
