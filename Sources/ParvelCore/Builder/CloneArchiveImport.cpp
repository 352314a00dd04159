#include "ParvelCore/Builder/CloneArchiveService.h"

#include "ParvelCore/Builder/DesktopEntryBundle.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/ZipArchiveError.h"
#include "Platform/Formats/ZipArchiveReader.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    request.launchOptions() = clone.launchOptions();
    request.kind = clone.kind;
    request.name = clone.name;
    request.sourceAppPath = clone.sourceAppPath;
    request.webURL = clone.webURL;
    request.strategy = clone.strategy;
    request.outputDirectory = outputDirectory;
    request.notes = clone.notes;
    request.registerWithLaunchServices = registerWithLaunchServices;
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

} // namespace

LaunchSummary launchSummaryOf(const CloneInstance &clone)
{
    LaunchSummary summary;
    summary.application = clone.sourceAppName;
    summary.source = clone.kind == CloneKind::webApp ? clone.webURL.value_or(QString()) : clone.sourceAppPath;
    if (clone.kind != CloneKind::webApp)
        summary.program = programOf(clone.sourceAppPath);
    summary.arguments = shellLine(clone.customArguments);
    for (const EnvVarEntry &entry : clone.environmentVariables) {
        const QString key = entry.key.trimmed();
        if (!key.isEmpty() && !summary.environment.contains(key))
            summary.environment.append(key);
    }
    return summary;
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

CloneInstance importClone(const QString &archivePath, const QString &outputDirectory, const QString &profilesRoot,
                          const QString &runtimeRoot, const QString &thumbnailsRoot, bool registerWithLaunchServices,
                          bool addToDock, const std::optional<QString> &launcherBinaryOverride, const Progress &onStep,
                          const QStringList &reservedShortcutPaths, bool keepLoaderVariables,
                          QStringList *droppedLoaderVariables, const QStringList &takenNames)
{
    if (!Platform::existsAt(archivePath))
        throw ParvelError::bundleCreationFailed(u"Backup archive not found at "_s + archivePath);
    std::optional<Platform::ZipArchiveReader> reader;
    try {
        reader.emplace(archivePath);
    } catch (const Platform::ZipArchiveError &error) {
        throw ParvelError::bundleCreationFailed(u"Could not inspect backup archive: "_s + error.message());
    }
    for (const Platform::ZipEntry &entry : reader->entries())
        if (!Platform::ZipArchiveReader::isSafeName(entry.name) || entry.kind == Platform::ZipEntry::Kind::SymbolicLink ||
            entry.kind == Platform::ZipEntry::Kind::Special)
            throw ParvelError::unsafeCleanupPath(u"Rejected unsafe archive entry path: "_s + QString::fromUtf8(entry.name));

    // Unpacked beside the profiles, on their file system, so the data can move in by renaming.
    Platform::createFolders(profilesRoot, Platform::Access::ownerOnly);
    const StagingFolder staging(QDir(profilesRoot).filePath(u".parvel-import-"_s + Json::formatUuid(QUuid::createUuid())));
    try {
        reader->extractAll(staging.path(), [&](int number, int count, const QByteArray &name) {
            if (onStep)
                onStep(number, count, QString::fromUtf8(name));
        });
    } catch (const Platform::ZipArchiveError &error) {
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

    CloneCreateSpec request = creationRequestFor(manifest.clone, outputDirectory, registerWithLaunchServices, addToDock);
    request.reservedShortcutPaths = reservedShortcutPaths;
    // A second import of a clone that still exists is another clone: it gets a name of its own.
    request.name = freeCloneName(request.name, takenNames);
    if (!keepLoaderVariables) {
        if (droppedLoaderVariables)
            *droppedLoaderVariables = loaderVariableNames(request.environmentVariables);
        request.environmentVariables.removeIf([](const EnvVarEntry &entry) { return isLoaderVariable(entry.key); });
    }
    const CloneInstance created =
        CloneBundleBuilder::createClone(request, profilesRoot, runtimeRoot, thumbnailsRoot, launcherBinaryOverride);

    const QString profileData = QFileInfo(*manifestPath).dir().filePath(QString::fromLatin1(profileDataFolderName));
    if (QFileInfo(profileData).isDir()) {
        // Moved in, written once, where both lie on one file system; copied otherwise. Links
        // are neither carried nor followed.
        Platform::FileTree::moveInto(profileData, created.profileDirectoryPath, {markerName, previewName});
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
