/*
 * Builds a clone's shortcut as a small bundle: folders, a copy of the launcher, icon, launch
 * configuration and last the Info.plist. assembleMicroLauncherShortcut runs the steps in order,
 * and beginAssembly must come first, because it finds the launcher and clears the old bundle. The
 * Info.plist is gathered in one map: fixed keys and the clone's own values, then keys taken from
 * the target application, then the user's overrides, so a later layer replaces an earlier one.
 */
#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/CloneOptionParser.h"
#include "ParvelCore/Model/LauncherModuleFiles.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/Bundle.h"

#include <QDir>
#include <QFileInfo>

namespace CloneBundleBuilder {
namespace {

const QString launcherFileName = QStringLiteral("parvel-launcher");

// QFileInfo follows links, so a link to an executable file passes. isFile() is needed as well
// because a folder usually carries the execute bit too.
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

// An override that is not an executable file is no error: the search goes on beside the running
// program, and only when that fails too is the result empty.
std::optional<QString> locateLauncherBinary(const std::optional<QString> &overridePath)
{
    if (overridePath && isExecutableFile(*overridePath))
        return overridePath;
    // The programs are built and installed side by side.
    const QString executable = Platform::Bundle::executablePathOfProcess();
    if (executable.isEmpty())
        return std::nullopt;
    const QString beside = QFileInfo(executable).absoluteDir().filePath(launcherFileName);
    if (isExecutableFile(beside))
        return beside;
    return std::nullopt;
}

namespace {

// Keys the system reads as text: "2.0" turned into a number would make the version unreadable.
bool isTextKey(const QString &key)
{
    // CFBundleVersion and LSMinimumSystemVersion stay text by this test, while LSUIElement, which
    // starts with LS but does not end in Version, may become a boolean or a number.
    return key.startsWith(QStringLiteral("CFBundle")) ||
           (key.startsWith(QStringLiteral("LS")) && key.endsWith(QStringLiteral("Version")));
}

} // namespace

// Entries are applied in list order, so of two with the same key the later one wins.
void applyInfoPlistOverrides(QVariantMap &info, const QList<EnvVarEntry> &overrides)
{
    // What makes the bundle this clone's shortcut and starts it through the launcher.
    static const QStringList builderKeys{QStringLiteral("CFBundleExecutable"), QStringLiteral("CFBundleIdentifier"),
                                         QStringLiteral("ParvelInstanceID"), QStringLiteral("ParvelManaged")};
    for (const EnvVarEntry &entry : overrides) {
        // Trimmed before the comparison, so that a builder key with spaces around it is still
        // recognised and skipped.
        const QString key = entry.key.trimmed();
        if (key.isEmpty() || builderKeys.contains(key))
            continue;
        info.insert(key, isTextKey(key) ? QVariant(entry.value.trimmed()) : CloneOptionParser::coercePlistValue(entry.value));
    }
}

// The launcher is looked up before anything is deleted: when there is none, the error leaves the
// existing shortcut as it was. After a normal return nothing is left at shortcutPath, and the
// caller builds from scratch.
QString beginAssembly(const QString &shortcutPath, const std::optional<QString> &launcherBinaryOverride)
{
    const std::optional<QString> launcher = locateLauncherBinary(launcherBinaryOverride);
    if (!launcher)
        throw ParvelError::launcherHelperMissing();
    Platform::FileTree::remove(shortcutPath);
    return *launcher;
}

// The destination's folder must exist already. The launcher may get a new name there, but its
// modules keep theirs and land in the same folder.
void installLauncher(const QString &launcher, const QString &destination)
{
    Platform::copyFile(launcher, destination);
    Platform::setPermissions(destination, 0755);
    const QString from = QFileInfo(launcher).absolutePath();
    const QString to = QFileInfo(destination).absolutePath();
    // A module that is not beside the launcher is skipped without an error.
    for (const char *module : LauncherModuleFiles::all) {
        const QString source = from + u'/' + QLatin1String(module);
        if (QFileInfo(source).isFile())
            Platform::copyFile(source, to + u'/' + QLatin1String(module));
    }
}

// shortcutConfig reads this same path back to tell whose shortcut a bundle is and which profile it
// names, so the two must change together.
void writeLaunchConfig(const QString &contentsPath, const CloneLaunchConfig &config)
{
    // Part of the shortcut, which a rebuild makes again: not waited for on the disk.
    Platform::writeFileAtomically(contentsPath + QStringLiteral("/Resources/clone-config.json"),
                                  Json::encodePretty(config.toJson()), Platform::Access::ownerOnly,
                                  Platform::Durability::unsynced);
}

// An exception on the way leaves a partly built bundle at shortcutPath, since the old one is
// already gone and nothing here cleans up.
void assembleMicroLauncherShortcut(const CloneInstance &clone, const CloneLaunchConfig &launchConfig,
                                   const QString &shortcutPath, const IconFile &icns,
                                   const std::optional<QString> &launcherBinaryOverride)
{
    const QString launcher = beginAssembly(shortcutPath, launcherBinaryOverride);
    const QString contents = shortcutPath + QStringLiteral("/Contents");
    Platform::createFolders(contents + QStringLiteral("/MacOS"));
    Platform::createFolders(contents + QStringLiteral("/Resources"));
    installLauncher(launcher, contents + QStringLiteral("/MacOS/ParvelLauncher"));
    // The icon is asked for only now, so a missing launcher ends the build before that.
    Platform::copyFile(icns(), contents + QStringLiteral("/Resources/AppIcon.icns"));
    writeLaunchConfig(contents, launchConfig);

    const bool appClone = clone.kind == CloneKind::appInstance;
    QVariantMap info{
        {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")},
        {QStringLiteral("CFBundleDisplayName"), clone.name},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("ParvelLauncher")},
        {QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")},
        {QStringLiteral("CFBundleIdentifier"), clone.shortcutBundleIdentifier},
        {QStringLiteral("CFBundleInfoDictionaryVersion"), QStringLiteral("6.0")},
        {QStringLiteral("CFBundleName"), clone.name},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
        {QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("14.0")},
        // Without the Dock proxy only the real application shows; web apps are windows of the launcher.
        {QStringLiteral("LSUIElement"), appClone && !clone.keepDockProxy},
        {QStringLiteral("NSHighResolutionCapable"), true},
        {QStringLiteral("NSPrincipalClass"), QStringLiteral("NSApplication")},
        {QStringLiteral("ParvelManaged"), true},
        {QStringLiteral("ParvelInstanceID"), Json::formatUuid(clone.id)},
    };
    // Stays empty for a clone of any other kind, and then both copying steps below are skipped.
    const auto source = appClone ? Platform::PropertyList::readDictionary(launchConfig.targetAppPath +
                                                                          QStringLiteral("/Contents/Info.plist"))
                                 : std::nullopt;
    // The menu files the clone where it files the application.
    if (source && source->contains(QLatin1String(Platform::ApplicationRegistry::categoriesInfoKey)))
        info.insert(QLatin1String(Platform::ApplicationRegistry::categoriesInfoKey),
                    source->value(QLatin1String(Platform::ApplicationRegistry::categoriesInfoKey)));
    // Copies the application's declared document types and URL schemes, so that the system can
    // offer the clone for them as well.
    if (source && clone.enableOpenWithAndURLForwarding) {
        for (const char *key : {"CFBundleDocumentTypes", "CFBundleURLTypes"}) {
            if (source->contains(QLatin1String(key)))
                info.insert(QLatin1String(key), source->value(QLatin1String(key)));
        }
    }
    // Has to come after the copied keys, or an override of CFBundleURLTypes would be replaced by
    // the application's own value.
    applyInfoPlistOverrides(info, clone.infoPlistOverrides);
    // Part of the shortcut, which a rebuild makes again: not waited for on the disk.
    Platform::PropertyList::writeFile(contents + QStringLiteral("/Info.plist"), info, Platform::PropertyList::Format::Xml,
                                      Platform::Durability::unsynced);
}

} // namespace CloneBundleBuilder
