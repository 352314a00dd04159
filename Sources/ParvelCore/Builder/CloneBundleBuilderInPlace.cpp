#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/Bundle.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CloneBundleBuilder {
namespace {

// The application's own executable as its copied Info.plist names it: a plain file name.
QString executableName(const CloneInstance &clone, const QString &bundlePath)
{
    const auto bundle = Platform::Bundle::open(bundlePath);
    const QString name = bundle ? bundle->executableName() : QString();
    if (name.isEmpty())
        throw ParvelError::targetExecutableNotFound(clone.sourceAppName);
    return name;
}

bool isInside(const QString &path, const QString &folder)
{
    const QString resolvedFolder = Platform::resolvedPath(folder);
    return Platform::resolvedPath(path).startsWith(resolvedFolder + u'/');
}

// The copy keeps the application's links as links. A folder the builder writes into must not
// be one, or the files written there would land wherever it points: such a link becomes a real
// folder holding a copy of what it pointed at inside the bundle (its own links again kept as
// links). What it points at outside the bundle (a home folder, say) is never copied.
void makeRealFolder(const QString &path, const QString &bundlePath)
{
    const std::optional<Platform::FileStatus> status = Platform::fileStatus(path);
    if (!status || status->kind != Platform::EntryKind::symlink)
        return;
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    const bool copyTarget = target.isDir() && isInside(target.filePath(), bundlePath);
    Platform::FileTree::remove(path);
    if (copyTarget)
        Platform::FileTree::copy(target.filePath(), path, {Platform::FileTree::SymlinkPolicy::recreate, {}, {}});
}

QVariantMap editedInfo(QVariantMap info, const CloneInstance &clone, const QString &launcherName)
{
    info.insert(u"CFBundleIdentifier"_s, clone.shortcutBundleIdentifier);
    info.insert(u"CFBundleDisplayName"_s, clone.name);
    info.insert(u"CFBundleExecutable"_s, launcherName);
    info.insert(u"CFBundleIconFile"_s, u"ParvelIcon"_s);
    info.remove(u"CFBundleIconName"_s);
    info.insert(u"ParvelManaged"_s, true);
    info.insert(u"ParvelInstanceID"_s, Json::formatUuid(clone.id));
    applyInfoPlistOverrides(info, clone.infoPlistOverrides);
    if (!clone.enableOpenWithAndURLForwarding)
        info.remove(u"CFBundleURLTypes"_s);
    return info;
}

} // namespace

bool shouldUseUnifiedInPlaceBundle(const CloneInstance &clone)
{
    if (clone.kind == CloneKind::webApp || clone.strategy == IsolationStrategy::systemLaunch)
        return false;
    // The launcher becomes the application in place, so nothing that needs it to stay beside
    // the application (Dock effects, erase on exit, restarts) would ever run.
    if (clone.dockEffects.isEnabled || clone.eraseDataOnExit || clone.autoRestartOnExit)
        return false;
    if (clone.sourceAppPath.isEmpty() || !Platform::existsAt(clone.sourceAppPath))
        return false;
    if (clone.detectedEngine == DetectedAppEngine::sandboxedNative)
        return false;
    return !clone.sourceAppPath.startsWith(u"/System/"_s);
}

void assembleUnifiedInPlaceBundle(const CloneInstance &clone, const CloneLaunchConfig &launchConfig,
                                  const QString &shortcutPath, const IconFile &icns,
                                  const std::optional<QString> &launcherBinaryOverride,
                                  const Platform::ByteProgress &onBytes)
{
    const QString launcher = beginAssembly(shortcutPath, launcherBinaryOverride);

    // A copy made here rather than by a copying tool: file blocks are shared where the file
    // system can, links inside the bundle (framework versions) are made again as links.
    try {
        Platform::FileTree::copy(launchConfig.targetAppPath, shortcutPath,
                                 {Platform::FileTree::SymlinkPolicy::recreate, {}, onBytes});
    } catch (const Platform::FileError &error) {
        throw ParvelError::bundleCreationFailed(QString::fromUtf8(error.what()));
    }

    const QString contents = shortcutPath + u"/Contents"_s;
    for (const QString &folder : {contents, contents + u"/MacOS"_s, contents + u"/Resources"_s}) {
        makeRealFolder(folder, shortcutPath);
        Platform::createFolders(folder);
    }
    const QString infoPath = contents + u"/Info.plist"_s;
    const QString executable = executableName(clone, shortcutPath);
    // The launcher hands over to this file: one that leads out of the copy (a link to a program
    // elsewhere) would run outside any bundle.
    const QString executablePath = contents + u"/MacOS/"_s + executable;
    if (!QFileInfo(executablePath).isFile() || !isInside(executablePath, shortcutPath))
        throw ParvelError::notAnApplicationBundle(clone.sourceAppPath);

    Platform::copyFile(icns(), contents + u"/Resources/ParvelIcon.icns"_s);
    const QString launcherName = executable == u"ParvelLauncher"_s ? u"ParvelBootstrap"_s : u"ParvelLauncher"_s;
    const QString launcherCopy = contents + u"/MacOS/"_s + launcherName;
    installLauncher(launcher, launcherCopy);

    CloneLaunchConfig config = launchConfig;
    config.inPlaceExecutableName = executable;
    writeLaunchConfig(contents, config);
    // Part of the shortcut, which a rebuild makes again: not waited for on the disk.
    Platform::PropertyList::writeFile(
        infoPath, editedInfo(Platform::PropertyList::readDictionary(infoPath).value_or(QVariantMap()), clone,
                             launcherName),
        Platform::PropertyList::Format::Xml, Platform::Durability::unsynced);
}

} // namespace CloneBundleBuilder
