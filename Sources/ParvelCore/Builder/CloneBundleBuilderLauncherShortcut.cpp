#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Builder/BundleFileSteps.h"
#include "ParvelCore/Model/CloneOptionParser.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/PropertyList.h"

#include <QDir>
#include <QFileInfo>

namespace CloneBundleBuilder {
namespace {

const QString launcherFileName = QStringLiteral("parvel-launcher");

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<QString> locateLauncherBinary(const std::optional<QString> &overridePath)
{
    if (overridePath && isExecutableFile(*overridePath))
        return overridePath;
    const QString mainBundle = Platform::Bundle::main().path();
    QStringList candidates{
        mainBundle + QStringLiteral("/Contents/Helpers/") + launcherFileName,
        mainBundle + QStringLiteral("/Contents/MacOS/") + launcherFileName,
    };
    const QString executable = Platform::Bundle::executablePathOfProcess();
    if (!executable.isEmpty()) {
        const QDir folder = QFileInfo(executable).absoluteDir();
        candidates << folder.filePath(launcherFileName)
                   << QDir::cleanPath(folder.filePath(QStringLiteral("../Helpers/")) + QLatin1Char('/') +
                                      launcherFileName);
    }
    candidates << Platform::homeDirectory() + QStringLiteral("/Applications/Parvel.app/Contents/Helpers/") +
                      launcherFileName;
    for (const QString &candidate : candidates)
        if (isExecutableFile(candidate))
            return candidate;
    return std::nullopt;
}

void applyInfoPlistOverrides(QVariantMap &info, const QList<EnvVarEntry> &overrides)
{
    for (const EnvVarEntry &entry : overrides) {
        const QString key = entry.key.trimmed();
        if (!key.isEmpty())
            info.insert(key, CloneOptionParser::coercePlistValue(entry.value));
    }
}

void installLauncher(const QString &launcher, const QString &destination)
{
    BundleFileSteps::copyFile(launcher, destination);
    BundleFileSteps::setMode(destination, 0755);
    const QString from = QFileInfo(launcher).absolutePath();
    const QString to = QFileInfo(destination).absolutePath();
    for (const char *module : {launcherUIModuleFile, launcherWebAppModuleFile}) {
        const QString source = from + u'/' + QLatin1String(module);
        if (QFileInfo(source).isFile())
            BundleFileSteps::copyFile(source, to + u'/' + QLatin1String(module));
    }
}

void assembleMicroLauncherShortcut(const CloneInstance &clone, const CloneLaunchConfig &launchConfig,
                                   const QString &shortcutPath, const QString &icnsPath,
                                   const std::optional<QString> &launcherBinaryOverride)
{
    const auto launcher = locateLauncherBinary(launcherBinaryOverride);
    if (!launcher)
        throw ParvelError::launcherHelperMissing();

    BundleFileSteps::removeItem(shortcutPath);
    const QString contents = shortcutPath + QStringLiteral("/Contents");
    BundleFileSteps::makeFolder(contents + QStringLiteral("/MacOS"));
    BundleFileSteps::makeFolder(contents + QStringLiteral("/Resources"));
    installLauncher(*launcher, contents + QStringLiteral("/MacOS/ParvelLauncher"));
    BundleFileSteps::copyFile(icnsPath, contents + QStringLiteral("/Resources/AppIcon.icns"));
    BundleFileSteps::writeCloneConfig(contents, launchConfig);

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
    if (appClone && clone.enableOpenWithAndURLForwarding) {
        const auto source =
            Platform::PropertyList::readDictionary(clone.sourceAppPath + QStringLiteral("/Contents/Info.plist"));
        for (const char *key : {"CFBundleDocumentTypes", "CFBundleURLTypes"}) {
            if (source && source->contains(QLatin1String(key)))
                info.insert(QLatin1String(key), source->value(QLatin1String(key)));
        }
    }
    applyInfoPlistOverrides(info, clone.infoPlistOverrides);
    BundleFileSteps::writePropertyList(contents + QStringLiteral("/Info.plist"), info);
}

} // namespace CloneBundleBuilder
