#include "ParvelCore/Builder/CloneArchiveService.h"

#include "ParvelCore/Builder/DesktopEntryBundle.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/ZipArchiveError.h"
#include "Platform/Formats/ZipArchiveReader.h"
#include "Platform/Text/VisibleEscapes.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

// Apart from export, which needs neither clone creation nor its drawing code.
namespace CloneArchiveService {
namespace {

const QString markerName = QLatin1String(CloneProcessCoordinator::profileMarkerFilename);
const QString previewName = QLatin1String(previewIconName);

// A manifest is a few kilobytes; anything near this is no manifest.
constexpr qint64 manifestSizeLimit = 64 * 1024 * 1024;

// A private folder, removed with everything inside however the import ends; claimed, so that
// a killed run's is removed by the next one.
class StagingFolder {
public:
    explicit StagingFolder(const QString &path)
        : m_claimed(path)
    {
        Platform::createFolder(path, 0700);
    }
    const QString &path() const { return m_claimed.path(); }

private:
    WorkInProgress::ClaimedPath m_claimed;
};

// The archive, its entries checked: none may be absolute, climb out, or be a link or a special file.
std::unique_ptr<Platform::ZipArchiveReader> openArchive(const QString &archivePath)
{
    if (!Platform::existsAt(archivePath))
        throw ParvelError::archiveNotFound(archivePath);
    std::unique_ptr<Platform::ZipArchiveReader> reader;
    try {
        reader = std::make_unique<Platform::ZipArchiveReader>(archivePath);
    } catch (const Platform::ZipArchiveError &error) {
        throw ParvelError::bundleCreationFailed(u"Could not inspect backup archive: "_s + error.message());
    }
    for (const Platform::ZipEntry &entry : reader->entries())
        if (!Platform::ZipArchiveReader::isSafeName(entry.name) || entry.kind == Platform::ZipEntry::Kind::SymbolicLink ||
            entry.kind == Platform::ZipEntry::Kind::Special)
            throw ParvelError::unsafeArchiveEntry(QString::fromUtf8(entry.name));
    return reader;
}

// The manifest's entry: at the top of the archive, else in the first top folder that has one.
const Platform::ZipEntry &manifestEntry(const Platform::ZipArchiveReader &reader, VantoLanguage language)
{
    const QByteArray name(manifestFileName);
    const Platform::ZipEntry *found = nullptr;
    for (const Platform::ZipEntry &entry : reader.entries()) {
        if (entry.kind != Platform::ZipEntry::Kind::File)
            continue;
        if (entry.name == name)
            return entry;
        const QList<QByteArray> parts = entry.name.split('/');
        if (!found && parts.size() == 2 && parts.last() == name)
            found = &entry;
    }
    if (!found)
        throw ParvelError::bundleCreationFailed(
            vantoText(u"Invalid Parvel backup archive: clone-manifest.json was not found."_s,
                      u"Geçersiz Parvel yedek arşivi: clone-manifest.json bulunamadı."_s, language));
    return *found;
}

// The folder of the archive that holds the manifest, "" or "name/".
QByteArray manifestFolder(const Platform::ZipEntry &manifest)
{
    return manifest.name.left(manifest.name.size() - qsizetype(qstrlen(manifestFileName)));
}

CloneArchiveManifest readManifest(const Platform::ZipArchiveReader &reader, const Platform::ZipEntry &entry)
{
    try {
        return CloneArchiveManifest::decode(reader.read(entry, manifestSizeLimit));
    } catch (const Platform::ZipArchiveError &error) {
        throw ParvelError::bundleCreationFailed(u"Could not extract backup archive: "_s + error.message());
    }
}

CloneCreateSpec creationRequestFor(const CloneInstance &clone, const QString &outputDirectory,
                                   bool withDesktopEntry, bool addToDock)
{
    CloneCreateSpec request;
    request.launchOptions() = clone.launchOptions();
    request.kind = clone.kind;
    request.name = clone.name;
    request.sourceAppPath = clone.sourceAppPath;
    request.webURL = clone.webURL;
    request.strategy = clone.strategy;
    request.outputDirectory = outputDirectory;
    request.notes = clone.notes;
    request.withDesktopEntry = withDesktopEntry;
    request.addToDock = addToDock;
    return request;
}

QString shellLine(const QStringList &words)
{
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(CloneProcessCoordinator::shellQuote(word));
    return quoted.join(u' ');
}

// The program a desktop entry or a bundle starts; empty when it cannot be found.
QString programOf(const QString &sourceAppPath)
{
    if (Platform::DesktopApplications::isEntryPath(sourceAppPath)) {
        const std::optional<QString> file = Platform::DesktopApplications::locate(sourceAppPath);
        const auto entry = file ? Platform::DesktopApplications::read(*file) : std::nullopt;
        if (!entry || entry->exec.isEmpty())
            return {};
        QStringList words = DesktopEntryBundle::plainWords(
            DesktopEntryBundle::expandExec(entry->exec, entry->icon, entry->name, entry->path).words);
        if (!entry->program.isEmpty() && !words.isEmpty())
            words[0] = entry->program;
        return shellLine(entry->environment + words);
    }
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(sourceAppPath);
    return bundle ? CloneProcessCoordinator::shellQuote(bundle->executablePath()) : QString();
}

// The Info.plist keys of the source application's document and address types, as a clone's
// shortcut carries them for Open With.
QVariantMap openWithKeysOf(const QString &sourceAppPath)
{
    if (!Platform::DesktopApplications::isEntryPath(sourceAppPath)) {
        const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(sourceAppPath);
        QVariantMap keys;
        for (const char *key : {"CFBundleDocumentTypes", "CFBundleURLTypes"})
            if (bundle && bundle->info().contains(QLatin1String(key)))
                keys.insert(QLatin1String(key), bundle->info().value(QLatin1String(key)));
        return keys;
    }
    const std::optional<QString> file = Platform::DesktopApplications::locate(sourceAppPath);
    const auto entry = file ? Platform::DesktopApplications::read(*file) : std::nullopt;
    if (!entry)
        return {};
    const QString schemePrefix = u"x-scheme-handler/"_s;
    QVariantList documents;
    QVariantList schemes;
    for (const QString &type : entry->mimeTypes) {
        if (type.startsWith(schemePrefix, Qt::CaseInsensitive))
            schemes.append(type.mid(schemePrefix.size()));
        else
            documents.append(type);
    }
    return {{u"CFBundleDocumentTypes"_s, QVariantList{QVariantMap{{u"CFBundleTypeMIMETypes"_s, documents}}}},
            {u"CFBundleURLTypes"_s, QVariantList{QVariantMap{{u"CFBundleURLSchemes"_s, schemes}}}}};
}

// The menu entry the clone's shortcut gets: its name after the Info.plist overrides, and with
// Open With the types it registers, as the desktop entry registration reads them.
void addMenuEntry(LaunchSummary &summary, const CloneInstance &clone, const QString &name)
{
    QVariantMap info{{u"CFBundleName"_s, name}, {u"CFBundleDisplayName"_s, name}};
    if (summary.openWith && clone.kind == CloneKind::appInstance)
        info.insert(openWithKeysOf(clone.sourceAppPath));
    CloneBundleBuilder::applyInfoPlistOverrides(info, clone.infoPlistOverrides);
    summary.menuName = name;
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"})
        if (const QString shown = info.value(QLatin1String(key)).toString().trimmed(); !shown.isEmpty()) {
            summary.menuName = shown;
            break;
        }
    summary.openWithTypes = summary.openWith && clone.kind == CloneKind::appInstance
                                ? Platform::ApplicationRegistry::openWithTypes(info)
                                : QStringList();
}

} // namespace

void dropLaunchSettings(CloneLaunchOptions &options, const LaunchSettingsChoice &choice)
{
    const CloneLaunchOptions defaults;
    if (!choice.keepArguments)
        options.customArguments = defaults.customArguments;
    if (!choice.keepEnvironment)
        options.environmentVariables = defaults.environmentVariables;
    if (!choice.keepOtherSettings) {
        options.infoPlistOverrides = defaults.infoPlistOverrides;
        options.proxy = defaults.proxy;
        options.enableOpenWithAndURLForwarding = defaults.enableOpenWithAndURLForwarding;
        options.isolateHomeAndKeyring = defaults.isolateHomeAndKeyring;
        options.symlinkShare = defaults.symlinkShare;
    }
}

bool LaunchSummary::bringsOtherSettings() const
{
    const CloneLaunchOptions defaults;
    return !infoPlistOverrides.isEmpty() || proxy.isEnabled || openWith != defaults.enableOpenWithAndURLForwarding ||
           isolateHomeAndKeyring != defaults.isolateHomeAndKeyring ||
           homeLinks != defaults.symlinkShare.relativePathsToLink();
}

bool LaunchSummary::bringsLaunchSettings() const
{
    return !arguments.isEmpty() || !environment.isEmpty() || !refusedVariables.isEmpty() || bringsOtherSettings();
}

LaunchSummary launchSummaryOf(const CloneInstance &clone)
{
    LaunchSummary summary;
    summary.application = clone.sourceAppName;
    summary.source = clone.kind == CloneKind::webApp ? clone.webURL.value_or(QString()) : clone.sourceAppPath;
    // A desktop entry as this desktop resolves it: an archive's record names it by file name.
    if (clone.kind != CloneKind::webApp && Platform::DesktopApplications::isEntryPath(clone.sourceAppPath))
        if (const std::optional<QString> file = Platform::DesktopApplications::locate(clone.sourceAppPath))
            if (const auto entry = Platform::DesktopApplications::read(*file)) {
                summary.application = entry->name;
                summary.source = *file;
            }
    if (clone.kind != CloneKind::webApp)
        summary.program = programOf(clone.sourceAppPath);
    summary.arguments = shellLine(clone.customArguments);
    for (const EnvVarEntry &entry : clone.environmentVariables)
        if (isVariableName(entry.key.trimmed()))
            summary.environment.append({entry.id, entry.key.trimmed(), entry.value});
    summary.refusedVariables = invalidVariableNames(clone.environmentVariables);
    summary.infoPlistOverrides = clone.infoPlistOverrides;
    summary.proxy = clone.proxy;
    summary.openWith = clone.enableOpenWithAndURLForwarding;
    summary.isolateHomeAndKeyring = clone.isolateHomeAndKeyring;
    summary.homeLinks = clone.symlinkShare.relativePathsToLink();
    addMenuEntry(summary, clone, clone.name);
    return summary;
}

LaunchSummary launchSummaryOf(const ArchiveContents &contents, const QStringList &takenNames)
{
    LaunchSummary summary = launchSummaryOf(contents.clone);
    addMenuEntry(summary, contents.clone, freeCloneName(contents.clone.name, takenNames));
    summary.profileFileCount = contents.profileFileCount;
    summary.profileBytes = contents.profileBytes;
    return summary;
}

QStringList launchSummaryLines(const LaunchSummary &summary, VantoLanguage language)
{
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    // Outside input, every character seen; in a right-to-left sentence one left-to-right run,
    // so "NAME=value", a path or a size reads as it will be used.
    const auto shown = [language](const QString &value) {
        const QString visible = Platform::withVisibleEscapes(value);
        return language.isRTL() && !visible.isEmpty() ? vantoLeftToRight(visible) : visible;
    };
    const auto listed = [&shown](const QStringList &items) {
        QStringList each;
        for (const QString &item : items)
            each.append(shown(item));
        return each.join(u", "_s);
    };
    const QString none = text(u"none"_s, u"yok"_s);
    // Names keep their own direction.
    const QString application = Platform::withVisibleEscapes(summary.application);
    const QString source = shown(summary.source);
    const QString program =
        summary.program.isEmpty() ? text(u"web app window"_s, u"web uygulaması penceresi"_s) : shown(summary.program);
    const QString arguments = summary.arguments.isEmpty() ? none : shown(summary.arguments);
    QStringList lines{text(u"Source application: "_s + application + u" ("_s + source + u')',
                           u"Kaynak uygulama: "_s + application + u" ("_s + source + u')'),
                      text(u"Program: "_s + program, u"Program: "_s + program),
                      text(u"Launch arguments: "_s + arguments, u"Başlatma argümanları: "_s + arguments)};
    if (summary.environment.isEmpty())
        lines.append(text(u"Environment: "_s + none, u"Ortam değişkenleri: "_s + none));
    for (const EnvVarEntry &entry : summary.environment) {
        const QString variable = shown(entry.key + u'=' + entry.value);
        lines.append(text(u"Environment: "_s + variable, u"Ortam değişkenleri: "_s + variable));
    }
    if (!summary.refusedVariables.isEmpty())
        lines.append(refusedVariablesText(summary.refusedVariables, language));
    const QString menuName = Platform::withVisibleEscapes(summary.menuName);
    lines.append(text(u"Name in the menu: "_s + menuName, u"Menüdeki adı: "_s + menuName));
    for (const EnvVarEntry &entry : summary.infoPlistOverrides) {
        const QString pair = shown(entry.key.trimmed() + u'=' + entry.value);
        lines.append(text(u"Info.plist override: "_s + pair, u"Info.plist geçersiz kılması: "_s + pair));
    }
    if (const std::optional<QString> proxy = summary.proxy.isEnabled ? summary.proxy.proxyURLString() : std::nullopt) {
        const QString address = shown(*proxy);
        const QString bypass = summary.proxy.bypassList.trimmed().isEmpty() ? none : shown(summary.proxy.bypassList.trimmed());
        lines.append(text(u"Proxy: "_s + address + u", not for "_s + bypass,
                          u"Vekil sunucu: "_s + address + u", şunlar hariç: "_s + bypass));
    } else {
        lines.append(text(u"Proxy: "_s + none, u"Vekil sunucu: "_s + none));
    }
    if (!summary.openWith) {
        lines.append(text(u"Open With: off"_s, u"Open With: kapalı"_s));
    } else {
        const QString types = summary.openWithTypes.isEmpty() ? none : listed(summary.openWithTypes);
        lines.append(text(u"Open With: on, registers "_s + types, u"Open With: açık, kaydettiği türler: "_s + types));
    }
    lines.append(summary.isolateHomeAndKeyring
                     ? text(u"Full Account Isolation (Virtual HOME + Keyring): on"_s,
                            u"Tam Hesap İzolasyonu (Sanal HOME + Anahtarlık): açık"_s)
                     : text(u"Full Account Isolation (Virtual HOME + Keyring): off"_s,
                            u"Tam Hesap İzolasyonu (Sanal HOME + Anahtarlık): kapalı"_s));
    const QString links = summary.homeLinks.isEmpty() ? none : listed(summary.homeLinks);
    lines.append(text(u"Linked from the real home: "_s + links, u"Gerçek ev klasöründen bağlananlar: "_s + links));
    if (summary.profileFileCount > 0) {
        const QString count = QString::number(summary.profileFileCount);
        const QString size = shown(vantoByteCount(qint64(summary.profileBytes), Platform::ByteCountStyle::File, language));
        lines.append(text(u"Profile data files: "_s + count + u" ("_s + size + u')',
                          u"Profil veri dosyası: "_s + count + u" ("_s + size + u')'));
    }
    return lines;
}

QString profileDataWarning(VantoLanguage language)
{
    return vantoText(u"Programs read their profile when they start, so this backup's profile data can change what "
                     u"runs. Import backups only from people you trust."_s,
                     u"Programlar başlarken profillerini okur; bu yedeğin profil verisi neyin çalışacağını "
                     u"değiştirebilir. Yedekleri yalnızca güvendiğiniz kişilerden içe aktarın."_s,
                     language);
}

QString freeCloneName(const QString &name, const QStringList &takenNames)
{
    const auto taken = [&](const QString &candidate) { return takenNames.contains(candidate, Qt::CaseInsensitive); };
    if (!taken(name))
        return name;
    int number = 2;
    while (taken(name + u' ' + QString::number(number)))
        ++number;
    return name + u' ' + QString::number(number);
}

ArchiveContents inspectArchive(const QString &archivePath, VantoLanguage language)
{
    const std::unique_ptr<Platform::ZipArchiveReader> reader = openArchive(archivePath);
    const Platform::ZipEntry &manifest = manifestEntry(*reader, language);
    ArchiveContents contents;
    contents.clone = readManifest(*reader, manifest).clone;
    // What the import moves into the profile: the files below "profile-data", marker and previews aside.
    const QByteArray data = manifestFolder(manifest) + profileDataFolderName + '/';
    for (const Platform::ZipEntry &entry : reader->entries()) {
        const QByteArray leaf = entry.name.mid(entry.name.lastIndexOf('/') + 1);
        if (entry.kind != Platform::ZipEntry::Kind::File || !entry.name.startsWith(data) || leaf == markerName.toUtf8() ||
            leaf == previewName.toUtf8())
            continue;
        ++contents.profileFileCount;
        contents.profileBytes += entry.size;
    }
    return contents;
}

CloneInstance importClone(const QString &archivePath, const QString &outputDirectory, const QString &profilesRoot,
                          const QString &runtimeRoot, const QString &thumbnailsRoot, bool withDesktopEntry,
                          bool addToDock, const std::optional<QString> &launcherBinaryOverride, const Progress &onStep,
                          const QStringList &reservedShortcutPaths, const LaunchSettingsChoice &choice,
                          const QStringList &takenNames)
{
    const std::unique_ptr<Platform::ZipArchiveReader> reader = openArchive(archivePath);
    const Platform::ZipEntry &manifestZipEntry = manifestEntry(*reader, onStep.language);
    const CloneArchiveManifest manifest = readManifest(*reader, manifestZipEntry);

    // Unpacked beside the profiles, on their file system, so the data can move in by renaming.
    Platform::createFolders(profilesRoot, Platform::Access::ownerOnly);
    const StagingFolder staging(QDir(profilesRoot).filePath(u".parvel-import-"_s + Json::formatUuid(QUuid::createUuid())));
    // The move onto another file system copies again: its bytes follow the unpacked ones.
    quint64 unpackedBytes = 0;
    try {
        const auto onEntry = [&](int number, int count, const QByteArray &name) {
            onStep.step(number, count, QString::fromUtf8(name));
        };
        Platform::ByteProgress onUnpacked;
        if (onStep.onBytes)
            onUnpacked = [&](quint64 done, quint64 total) {
                unpackedBytes = total;
                onStep.onBytes(done, total);
            };
        reader->extractAll(staging.path(), onEntry, onUnpacked);
    } catch (const Platform::ZipArchiveError &error) {
        throw ParvelError::bundleCreationFailed(u"Could not extract backup archive: "_s + error.message());
    }

    CloneCreateSpec request = creationRequestFor(manifest.clone, outputDirectory, withDesktopEntry, addToDock);
    request.reservedShortcutPaths = reservedShortcutPaths;
    // A second import of a clone that still exists is another clone: it gets a name of its own.
    request.name = freeCloneName(request.name, takenNames);
    dropLaunchSettings(request.launchOptions(), choice);
    request.environmentVariables.removeIf([](const EnvVarEntry &entry) { return !isVariableName(entry.key.trimmed()); });
    const CloneInstance created =
        CloneBundleBuilder::createClone(request, profilesRoot, runtimeRoot, thumbnailsRoot, launcherBinaryOverride);

    const QString profileData = QDir(staging.path())
                                    .filePath(QString::fromUtf8(manifestFolder(manifestZipEntry)) +
                                              QString::fromLatin1(profileDataFolderName));
    if (QFileInfo(profileData).isDir()) {
        // Moved in, written once, where both lie on one file system; copied otherwise. Links
        // are neither carried nor followed.
        Platform::ByteProgress onMoved;
        if (onStep.onBytes)
            onMoved = [&](quint64 done, quint64 total) { onStep.onBytes(unpackedBytes + done, unpackedBytes + total); };
        Platform::FileTree::moveInto(profileData, created.profileDirectoryPath, {markerName, previewName}, onMoved);
        try {
            Platform::writeFileAtomically(QDir(created.profileDirectoryPath).filePath(markerName),
                                          Json::formatUuid(created.id).toUtf8());
        } catch (const Platform::FileError &) {
            // Written again by the profile preparation below when it is missing.
        }
        CloneProcessCoordinator::prepareProfileDirectory(created.makeLaunchConfig(runtimeRoot));
    }
    return created;
}

} // namespace CloneArchiveService
