#include "ParvelCore/Runtime/ProfilePreparation.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {
namespace {

// The XDG base folders the plan points the program at; the macOS Library folders are made for
// nobody here (those of profiles made before stay).
const QString virtualHomeFolders[] = {
    u".config"_s, u".local/share"_s, u".local/state"_s, u".cache"_s,
};

// The items the switches can share, in the order of SymlinkShareOptions.
const QString sharedHomeItems[] = {
    u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u".ssh"_s, u".gitconfig"_s, u".docker"_s, u".zshrc"_s,
};

bool existsNoFollow(const QString &path)
{
    return isSymlink(path) || QFileInfo::exists(path);
}

void prepareVirtualHomeDirectory(const QString &profile, const SymlinkShareOptions &symlinkShare)
{
    const QString home = profile + u"/Home"_s;
    for (const QString &folder : virtualHomeFolders)
        Platform::createFolders(home + u'/' + folder);
    syncSelectiveSymlinks(home, symlinkShare);
}

} // namespace

bool isSymlink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

void requireClaimableProfileFolder(const QString &path, const QUuid &cloneID)
{
    // Such a folder could be used, but never erased again.
    if (isUsersOwnFolder(path))
        throw ParvelError::userOwnFolder(path);
    if (!Platform::existsAt(path))
        return;
    const QFileInfo info(path);
    const bool empty = info.isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (empty || (info.isDir() && profileMarkerMatches(path + u'/' + QLatin1String(profileMarkerFilename), cloneID)))
        return;
    throw ParvelError::profileFolderNotEmpty(path);
}

std::optional<QUuid> adoptOrphanedProfile(const CloneInstance &clone,
                                          const std::function<QList<CloneInstance>()> &stored)
{
    const QString profile = Platform::standardizedPath(clone.profileDirectoryPath);
    const QString marker = profile + u'/' + QLatin1String(profileMarkerFilename);
    if (clone.profileDirectoryPath.isEmpty() || isSymlink(profile) || !QFileInfo(profile).isDir() || isSymlink(marker))
        return std::nullopt;
    const std::optional<QByteArray> content = Platform::readSmallRegularFile(marker, 4096);
    const std::optional<QUuid> named = content ? Json::parseUuid(QString::fromUtf8(*content).trimmed()) : std::nullopt;
    if (!named || *named == clone.id)
        return std::nullopt;
    for (const CloneInstance &other : stored())
        if (other.id == *named ||
            (other.id != clone.id && Platform::standardizedPath(other.profileDirectoryPath) == profile))
            return std::nullopt;
    Platform::writeFileAtomically(marker, Json::formatUuid(clone.id).toUtf8());
    return named;
}

void prepareProfileDirectory(const CloneLaunchConfig &config)
{
    const QString profile = config.profileDirectoryPath;
    requireClaimableProfileFolder(profile, config.cloneID);
    // A profile holds logins and cookies: the folders made for it are the user's alone.
    Platform::createFolders(profile, Platform::Access::ownerOnly);

    // Written before anything else goes in, so a folder with contents and no marker is never
    // one this preparation made. Checked without following: a link in the marker's place is
    // never written through.
    const QString marker = profile + u'/' + QLatin1String(profileMarkerFilename);
    if (!existsNoFollow(marker))
        Platform::writeFileAtomically(marker, Json::formatUuid(config.cloneID).toUtf8());

    switch (config.strategy) {
    case IsolationStrategy::chromiumProfile:
        Platform::createFolders(profile + u"/user-data"_s);
        break;
    case IsolationStrategy::electronProfile:
        Platform::createFolders(profile + u"/user-data"_s);
        if (!config.shareVSCodeExtensions)
            Platform::createFolders(profile + u"/extensions"_s);
        break;
    case IsolationStrategy::geckoProfile:
        Platform::createFolders(profile + u"/gecko-profile"_s);
        break;
    case IsolationStrategy::homeOverride:
    case IsolationStrategy::autoDetect:
    case IsolationStrategy::systemLaunch:
    case IsolationStrategy::apfsBundleClone:
        break;
    }
    // Every home the plan names is made here.
    if (usesVirtualHome(config))
        prepareVirtualHomeDirectory(profile, config.symlinkShare);
}

void syncSelectiveSymlinks(const QString &virtualHome, const SymlinkShareOptions &options)
{
    // Links are removed below; never inside a folder that lies somewhere else.
    if (isSymlink(virtualHome))
        return;
    const QString realHome = Platform::homeDirectory();
    const QStringList on = options.relativePathsToLink();
    for (const QString &item : sharedHomeItems) {
        const QString local = virtualHome + u'/' + item;
        const QString real = realHome + u'/' + item;
        const bool localIsLink = isSymlink(local);
        if (!on.contains(item)) {
            if (localIsLink)
                QFile::remove(local);
            continue;
        }
        if (!QFileInfo::exists(real))
            continue;
        if (localIsLink) {
            if (Platform::linkTarget(local) == real)
                continue;
            QFile::remove(local);
            QFile::link(real, local);
        } else if (!QFileInfo::exists(local)) {
            QFile::link(real, local);
        }
    }
}

} // namespace CloneProcessCoordinator
