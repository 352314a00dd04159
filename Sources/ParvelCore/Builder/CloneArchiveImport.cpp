#include "ParvelCore/Builder/CloneArchiveService.h"

#include "ParvelCore/Builder/ZipArchiveError.h"
#include "ParvelCore/Builder/ZipArchiveReader.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Apart from export, which needs neither clone creation nor its drawing code.
namespace CloneArchiveService {
namespace {

const QByteArray markerName = CloneProcessCoordinator::profileMarkerFilename;
const QByteArray previewName = previewIconName;

// A manifest is a few kilobytes; anything near this is no manifest.
constexpr qint64 manifestSizeLimit = 64 * 1024 * 1024;

// A private folder, removed with everything inside (links removed, never entered) when it goes.
class StagingFolder {
public:
    explicit StagingFolder(const QString &path)
        : m_path(path)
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

// A folder opened without following a link; closed when it goes.
struct Folder {
    explicit Folder(int fd)
        : fd(fd)
    {
    }
    Folder(int parent, const char *name)
        : fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    const int fd;
};

// Moves the unpacked tree below `source` into `destination` on the same file system, so the
// data is written once. Merges as Platform::FileTree::copy does: a file replaces whatever is
// at its name, a folder merges into a folder and replaces a file or link, entries only in the
// destination stay, and nothing below the destination is ever followed. The marker and
// preview icons are left behind at every depth.
void moveTreeInto(int source, int destination, const QString &destinationPath)
{
    DIR *listing = ::fdopendir(::dup(source));
    if (!listing)
        throw Platform::FileError::fromErrno(destinationPath, errno, QFileDevice::ReadError);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && name != markerName && name != previewName)
            names.append(name);
    }
    ::closedir(listing);

    for (const QByteArray &name : names) {
        const QString path = destinationPath + u'/' + QFile::decodeName(name);
        struct stat from {}, to {};
        if (::fstatat(source, name.constData(), &from, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool present = ::fstatat(destination, name.constData(), &to, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISDIR(from.st_mode)) {
            if (present && !S_ISDIR(to.st_mode))
                ::unlinkat(destination, name.constData(), 0);
            if ((!present || !S_ISDIR(to.st_mode)) && ::mkdirat(destination, name.constData(), from.st_mode & 0777) != 0)
                throw Platform::FileError::fromErrno(path, errno, QFileDevice::WriteError);
            const Folder inner(source, name.constData());
            const Folder target(destination, name.constData());
            if (inner.fd < 0 || target.fd < 0)
                throw Platform::FileError::fromErrno(path, errno, QFileDevice::OpenError);
            moveTreeInto(inner.fd, target.fd, path);
        } else if (S_ISREG(from.st_mode)) {
            if (present && S_ISDIR(to.st_mode)) {
                try {
                    Platform::FileTree::removeContents(path);
                } catch (const Platform::FileError &) {
                }
                ::unlinkat(destination, name.constData(), AT_REMOVEDIR);
            }
            // A rename replaces a file or a link in its place, never what a link points at.
            if (::renameat(source, name.constData(), destination, name.constData()) != 0)
                throw Platform::FileError::fromErrno(path, errno, QFileDevice::RenameError);
        }
    }
}

// Fills the new profile with the unpacked "profile-data": moved when both lie on one file
// system, else copied. Either way links are neither carried nor followed.
void restoreProfileData(const QString &profileData, const QString &profile)
{
    const Folder source(::open(QFile::encodeName(profileData).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Folder destination(::open(QFile::encodeName(profile).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat from {}, to {};
    if (source.fd >= 0 && destination.fd >= 0 && ::fstat(source.fd, &from) == 0 && ::fstat(destination.fd, &to) == 0 &&
        from.st_dev == to.st_dev)
        moveTreeInto(source.fd, destination.fd, profile);
    else
        Platform::FileTree::copy(profileData, profile,
                                 {Platform::FileTree::SymlinkPolicy::skip,
                                  {QString::fromUtf8(markerName), QString::fromUtf8(previewName)}});
}

// The manifest at the top of the folder, else in the first of its direct children that has one.
std::optional<QString> locateManifest(const QString &folder)
{
    const QString name = QString::fromLatin1(manifestFileName);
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
    CloneCreateSpec request;
    request.kind = clone.kind;
    request.name = clone.name;
    request.sourceAppPath = clone.sourceAppPath;
    request.webURL = clone.webURL;
    request.webUserAgent = clone.webUserAgent;
    request.strategy = clone.strategy;
    request.outputDirectory = outputDirectory;
    request.iconStyle = clone.iconStyle;
    request.dockEffects = clone.dockEffects;
    request.appearance = clone.appearance;
    request.keepDockProxy = clone.keepDockProxy;
    request.autoRestartOnExit = clone.autoRestartOnExit;
    request.eraseDataOnExit = clone.eraseDataOnExit;
    request.shareVSCodeExtensions = clone.shareVSCodeExtensions;
    request.isolateHomeAndKeychain = clone.isolateHomeAndKeychain;
    request.customArguments = clone.customArguments;
    request.environmentVariables = clone.environmentVariables;
    request.infoPlistOverrides = clone.infoPlistOverrides;
    request.enableOpenWithAndURLForwarding = clone.enableOpenWithAndURLForwarding;
    request.symlinkShare = clone.symlinkShare;
    request.proxy = clone.proxy;
    request.notes = clone.notes;
    request.registerWithLaunchServices = registerWithLaunchServices;
    request.addToDock = addToDock;
    return request;
}

} // namespace

CloneInstance importClone(const QString &archivePath, const QString &outputDirectory, const QString &profilesRoot,
                          const QString &runtimeRoot, const QString &thumbnailsRoot, bool registerWithLaunchServices,
                          bool addToDock, const std::optional<QString> &launcherBinaryOverride, const Progress &onStep)
{
    if (struct stat info {}; ::lstat(QFile::encodeName(archivePath).constData(), &info) != 0)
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

    // Unpacked beside the profiles, on their file system, so the data can move in by renaming.
    Platform::createFolders(profilesRoot, Platform::Access::ownerOnly);
    const StagingFolder staging(QDir(profilesRoot).filePath(u".parvel-import-"_s + Json::formatUuid(QUuid::createUuid())));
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

    const QString profileData = QFileInfo(*manifestPath).dir().filePath(QString::fromLatin1(profileDataFolderName));
    if (QFileInfo(profileData).isDir()) {
        restoreProfileData(profileData, created.profileDirectoryPath);
        Platform::writeFileAtomically(QDir(created.profileDirectoryPath).filePath(QString::fromUtf8(markerName)),
                                      Json::formatUuid(created.id).toUtf8());
        CloneProcessCoordinator::prepareProfileDirectory(created.makeLaunchConfig(runtimeRoot));
    }
    return created;
}

} // namespace CloneArchiveService
