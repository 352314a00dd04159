/*
 * Measures the disk space a clone takes and copies profile data between clones. The breakdown
 * records what exists first and then walks a folder only after an ownership check, so a size of 0
 * can mean refused as well as empty. The profile marker ties both halves together: the copy writes
 * it last, and the measuring relies on it to accept a profile folder.
 */
#include "ParvelCore/Runtime/StorageAndCopy.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {

namespace {

// One list of keys serves reading and writing, so both directions stay in step; a new field needs
// its line here.
const auto storageKeys = [](auto &b, auto &&field) {
    field(u"shortcutBundleBytes"_s, b.shortcutBundleBytes);
    field(u"profileDataBytes"_s, b.profileDataBytes);
    field(u"thumbnailBytes"_s, b.thumbnailBytes);
    field(u"profileFileCount"_s, b.profileFileCount);
    field(u"shortcutExists"_s, b.shortcutExists);
    field(u"profileExists"_s, b.profileExists);
    field(u"profileUnreadable"_s, b.profileUnreadable);
};

} // namespace

StorageBreakdown StorageBreakdown::fromJson(const Json::Reader &r)
{
    // "profileUnreadable" is not demanded here, so an object without that key passes this check.
    r.require({u"shortcutBundleBytes", u"profileDataBytes", u"thumbnailBytes", u"profileFileCount",
               u"shortcutExists", u"profileExists"});
    return Json::readFields<StorageBreakdown>(r, storageKeys);
}

QJsonObject StorageBreakdown::toJson() const
{
    return Json::writeFields(*this, storageKeys);
}

namespace {

// A size pass walks only the clone's own folders: a record edited to name "/" or the home
// folder is measured as nothing rather than walked.
bool isOwnShortcut(const QString &path)
{
    const std::optional<Platform::FileStatus> status = Platform::fileStatus(path);
    // The suffix is tested on the path as recorded, the length on the resolved one: "/home" has 5
    // characters and is refused, "/a.app" has 6 and passes.
    return status && status->kind == Platform::EntryKind::folder &&
           path.endsWith(u".app"_s, Qt::CaseInsensitive) && Platform::resolvedPath(path).size() > 5;
}

bool isOwnProfile(const CloneInstance &clone)
{
    try {
        requireErasable(clone.profileDirectoryPath, QString(), clone.id);
    } catch (const ParvelError &) {
        return false;
    }
    return true;
}

} // namespace

StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone)
{
    StorageBreakdown b;
    b.shortcutExists = QFileInfo::exists(clone.shortcutBundlePath);
    const QFileInfo profile(clone.profileDirectoryPath);
    b.profileExists = profile.exists();
    // Asked separately from exists(), which is false for a link leading nowhere: such a profile is
    // then both not existing and unreadable.
    b.profileUnreadable = Platform::folderAccess(clone.profileDirectoryPath) == Platform::FolderAccess::unlistable;
    if (b.shortcutExists && isOwnShortcut(clone.shortcutBundlePath))
        b.shortcutBundleBytes = Platform::FileTree::measure(clone.shortcutBundlePath).bytes;
    // When the folder is refused, bytes and file count stay 0 while profileExists remains true.
    if (b.profileExists && isOwnProfile(clone)) {
        const Platform::FileTree::Stats profile = Platform::FileTree::measure(clone.profileDirectoryPath);
        b.profileDataBytes = profile.bytes;
        b.profileFileCount = profile.files;
    }
    const QFileInfo preview(clone.previewIconPath);
    // QFileInfo follows links in isFile() and size(), so links are excluded explicitly.
    if (preview.exists() && !preview.isSymLink() && preview.isFile())
        b.thumbnailBytes = quint64(std::max<qint64>(preview.size(), 0));
    return b;
}

quint64 calculateProfileSizeBytes(const QString &path)
{
    return QFileInfo::exists(path) ? Platform::FileTree::measure(path).bytes : 0;
}

qint64 copyProfileDataSafely(const QString &sourcePath, const QString &destinationPath, const QUuid &targetCloneID)
{
    if (!QFileInfo::exists(sourcePath))
        return 0;
    const QString marker = QLatin1String(profileMarkerFilename);
    Platform::FileTree::CopyOptions options;
    options.symlinks = Platform::FileTree::SymlinkPolicy::skip;
    // The source's marker names the source clone; copied along, it would give the destination the
    // wrong identity.
    options.excludedNames = {marker, u"preview.png"_s, u"SingletonLock"_s, u"SingletonSocket"_s, u"SingletonCookie"_s};
    const qint64 copied = Platform::FileTree::copy(sourcePath, destinationPath, options).files;

    // A link in the marker's place is removed first, so the write cannot land elsewhere.
    const QString markerPath = destinationPath + u'/' + marker;
    if (isSymlink(markerPath))
        QFile::remove(markerPath);
    // A failed write does not change the returned count, but calculateStorageBreakdown reports 0
    // profile bytes until a marker names the clone.
    try {
        Platform::writeFileAtomically(markerPath, Json::formatUuid(targetCloneID).toUtf8());
    } catch (const Platform::FileError &) {
        // The copy stands; the next preparation of the profile writes the marker.
    }
    return copied;
}

} // namespace CloneProcessCoordinator
