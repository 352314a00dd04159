#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/DesktopEntryBundle.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <future>

using namespace Qt::StringLiterals;

namespace CloneBundleBuilder {
namespace {

constexpr int stepCount = 4;

void report(const Progress &onStep, int step, const QString &en, const QString &tr)
{
    if (onStep.onStep)
        onStep.step(step, stepCount, vantoText(en, tr, onStep.language));
}

bool isNonEmptyFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A folder the caller chose must not hold anything yet: the profile marker planted there
// would let a later erase empty someone's own folder. A folder derived from a shared root
// that another clone already uses gets this clone's identifier instead.
QString claimProfileDirectory(const CloneCreateSpec &request, const QUuid &id, const QString &uuidText)
{
    QString folder = Platform::standardizedPath(*request.customProfileDirectory);
    if (isNonEmptyFolder(folder) && request.customProfileDirectoryIsDerived)
        folder += u'-' + uuidText.left(8);
    CloneProcessCoordinator::requireClaimableProfileFolder(folder, id);
    return folder;
}

// The first free shortcut path that no stored clone names, made an empty folder at once: a
// creation running beside this one sees it taken and goes on to the next name. The clone's
// other paths (`others`) and, with a menu entry, the entry's files are claimed with the first
// name tried, their claims waiting on the disk together.
QString claimShortcutPath(const QString &baseName, const QString &folder, QStringList reserved, const QUuid &id,
                          QList<WorkInProgress::PathClaim> others, bool withDesktopEntry)
{
    Platform::createFolders(folder);
    for (;;) {
        const QString candidate = uniqueShortcutPath(baseName, folder, reserved);
        // Named before it is made, so a kill in between leaves nothing unnamed; until it is
        // made, the claim reaches only an empty folder, since the path may be another's.
        QList<WorkInProgress::PathClaim> claims = std::exchange(others, {});
        claims.append({candidate, id, true});
        // Its menu entry too: a run killed after registering leaves no entry of an unlisted clone.
        const QStringList entryFiles = withDesktopEntry ? QStringList{Platform::ApplicationRegistry::entryPath(candidate),
                                                                      Platform::ApplicationRegistry::iconPath(candidate)}
                                                        : QStringList();
        for (const QString &path : entryFiles)
            claims.append({path, id});
        WorkInProgress::claimAll(claims);
        if (Platform::createFolderExclusively(candidate))
            return candidate;
        for (const QString &path : QStringList{candidate} + entryFiles)
            WorkInProgress::release(path);
        reserved.append(candidate);
    }
}

// Only an application is cloned: a folder "X.app" whose Info.plist names an executable inside
// its Contents/MacOS, links resolved (a Contents/MacOS or executable that leads elsewhere would
// make the clone run a program outside any bundle). Anything else (a home folder, "/") is
// refused before anything is copied.
void requireApplicationBundle(const QString &path)
{
    const QFileInfo folder(path);
    const std::optional<Platform::Bundle> bundle =
        folder.isDir() && folder.suffix().compare(u"app"_s, Qt::CaseInsensitive) == 0 ? Platform::Bundle::open(path)
                                                                                        : std::nullopt;
    if (!bundle || !QFileInfo(bundle->executablePath()).isFile() ||
        !Platform::resolvedPath(bundle->executablePath()).startsWith(Platform::resolvedPath(path) + u'/'))
        throw ParvelError::notAnApplicationBundle(path);
}

void removeUnfinished(const CloneInstance &clone, bool profileExisted)
{
    QStringList made{clone.shortcutBundlePath, clone.previewIconPath};
    if (!profileExisted)
        made.append(clone.profileDirectoryPath);
    for (const QString &path : made) {
        try {
            Platform::FileTree::remove(path);
        } catch (const Platform::FileError &) {
            // Left where it could not be removed; the creation's own error is what the user sees.
        }
    }
    WorkInProgress::releaseClone(clone.id);
}

// What a bundle is built in and its icon drawn to, beside each other so their claims are made
// together: a hidden sibling of the shortcut, swapped into its place once built, and a
// temporary icon file.
struct BuildPaths {
    QString folder;
    QString icon;

    static BuildPaths of(const CloneInstance &clone)
    {
        const QFileInfo shortcut(clone.shortcutBundlePath);
        return {shortcut.absolutePath() + u"/."_s + shortcut.fileName() + u".building-"_s +
                    Json::formatUuid(QUuid::createUuid()).left(8),
                QDir::tempPath() + u"/parvel-"_s + Json::formatUuid(clone.id) + u".icns"_s};
    }
    QList<WorkInProgress::PathClaim> claims() const { return {{folder, {}}, {icon, {}}}; }
};

// The folder a new bundle is built in, claimed until it is gone.
class BuildFolder {
public:
    BuildFolder(const QString &path, const QString &shortcutPath)
        : m_claimed(path, WorkInProgress::ClaimedPath::AlreadyClaimed{})
        , m_target(shortcutPath)
    {
    }
    const QString &path() const { return m_claimed.path(); }
    // The built bundle takes the shortcut's place; what was there comes here, to go with the folder.
    void install() const { Platform::swapIntoPlace(path(), m_target); }

private:
    WorkInProgress::ClaimedPath m_claimed;
    QString m_target;
};

// A clone's name: the request's, trimmed, or its file-name form when that leaves nothing.
QString cloneName(const CloneCreateSpec &request)
{
    const QString trimmedName = request.name.trimmed();
    return trimmedName.isEmpty() ? ParvelPaths::sanitizeFileName(request.name) : trimmedName;
}

// What the clone's still icon is drawn from; the paths are the caller's to add.
CloneIconRequest stillIconRequest(const CloneInstance &clone, const QString &targetAppPath)
{
    const DockIconEffectsConfig &effects = clone.dockEffects;
    return {.kind = clone.kind,
            .sourceAppPath = clone.kind == CloneKind::appInstance ? std::optional(targetAppPath) : std::nullopt,
            .displayName = clone.name,
            .webURL = clone.webURL,
            .style = clone.iconStyle,
            .effect = !effects.isEnabled                  ? DockEffectSettings::defaultSettings()
                      : effects.useSeparateClosedSettings ? effects.closedAC
                                                          : effects.runningAC,
            .icnsPath = {},
            .previewPNGPath = std::nullopt};
}

// assembleBundle with its build paths claimed by the caller.
void assembleClaimed(const CloneInstance &clone, const QString &runtimeRoot, bool withDesktopEntry,
                     const std::optional<QString> &launcherBinaryOverride, const Progress &onStep,
                     const IconDrawer &drawIcon, const BuildPaths &building)
{
    // Removed however the assembly ends; a killed run's are found by their claims.
    const WorkInProgress::ClaimedPath icon(building.icon, WorkInProgress::ClaimedPath::AlreadyClaimed{});
    // Built aside and swapped into place in one step, so the shortcut path always holds a whole
    // bundle; a run killed while building leaves only the claimed folder aside.
    const BuildFolder built(building.folder, clone.shortcutBundlePath);
    const CloneLaunchConfig config = clone.makeLaunchConfig(runtimeRoot);
    // A desktop entry's clone runs the bundle made from the entry, made again when the entry
    // changed (a package update) since.
    if (clone.kind == CloneKind::appInstance && Platform::DesktopApplications::isEntryPath(clone.sourceAppPath))
        DesktopEntryBundle::refresh(clone.sourceAppPath, launcherBinaryOverride);

    report(onStep, 1, u"Preparing isolated profile container…"_s, u"İzole profil konteyneri hazırlanıyor…"_s);
    CloneProcessCoordinator::prepareProfileDirectory(config);
    Platform::createFolders(QFileInfo(clone.shortcutBundlePath).absolutePath());

    report(onStep, 2, u"Composing custom Dock icon & badge…"_s, u"Özel Dock ikonu ve rozeti oluşturuluyor…"_s);
    // Drawn while the bundle is copied: the copy waits on the disk, the drawing on the
    // processor, and the bundle takes the icon only at its end. Waited for however the
    // assembly ends (the drawing goes before the claimed file), before its file is removed.
    CloneIconRequest iconRequest = stillIconRequest(clone, config.targetAppPath);
    iconRequest.icnsPath = icon.path();
    iconRequest.previewPNGPath = clone.previewIconPath;
    const IconDrawing drawn = drawIcon(iconRequest);
    const IconFile icns = [&drawn, &icon] {
        drawn();
        return icon.path();
    };

    report(onStep, 3, u"Assembling standalone .app bundle…"_s, u"Bağımsız .app paketi oluşturuluyor…"_s);
    if (shouldUseUnifiedInPlaceBundle(clone)) {
        assembleUnifiedInPlaceBundle(clone, config, built.path(), icns, launcherBinaryOverride, onStep.onBytes);
    } else {
        assembleMicroLauncherShortcut(clone, config, built.path(), icns, launcherBinaryOverride);
    }
    // The preview is written with the icon: done before the clone counts as made.
    icns();
    built.install();

    if (withDesktopEntry) {
        report(onStep, 4, u"Adding shortcut to the desktop's application menu…"_s,
               u"Kısayol masaüstünün uygulama menüsüne ekleniyor…"_s);
        registerDesktopEntry(clone.shortcutBundlePath,
                               clone.kind == CloneKind::appInstance && clone.enableOpenWithAndURLForwarding);
    } else {
        report(onStep, 4, u"Finalizing shortcut bundle…"_s, u"Kısayol paketi tamamlanıyor…"_s);
    }
}

} // namespace

CloneIconRequest iconRequestFor(const CloneCreateSpec &request)
{
    CloneInstance clone;
    clone.kind = request.kind;
    clone.name = cloneName(request);
    clone.launchOptions() = request.launchOptions();
    if (request.kind == CloneKind::webApp)
        clone.webURL = normalizeWebURL(request.webURL.value_or(QString()));
    return stillIconRequest(clone, ParvelPaths::sourceApplicationBundle(request.sourceAppPath));
}

IconDrawer drawIconOnThread()
{
    return [](const CloneIconRequest &request) -> IconDrawing {
        // Shared by the drawing's copies; the last one gone waits for the thread.
        const std::shared_future<void> drawn = std::async(std::launch::async, [request] {
            CloneIconComposer::writeICNS(request.kind, request.sourceAppPath, request.displayName, request.webURL,
                                         request.style, request.effect, request.icnsPath, request.previewPNGPath);
        }).share();
        return [drawn] { drawn.get(); };
    };
}

CloneInstance createClone(const CloneCreateSpec &request, const QString &profilesRoot, const QString &runtimeRoot,
                          const QString &thumbnailsRoot, const std::optional<QString> &launcherBinaryOverride,
                          const Progress &onStep, const IconDrawer &drawIcon)
{
    const QUuid id = QUuid::createUuid();
    const QString uuidText = id.toString(QUuid::WithoutBraces).toLower();
    const QString displayName = ParvelPaths::sanitizeFileName(request.name);

    CloneInstance clone;
    clone.id = id;
    clone.name = cloneName(request);
    clone.kind = request.kind;
    clone.sourceAppPath = request.sourceAppPath;
    clone.shortcutBundleIdentifier =
        u"com.tavenmoor.parvel.instance."_s + ParvelPaths::slugify(request.name) + u'.' + uuidText.left(8);

    if (request.kind == CloneKind::webApp) {
        const QString address = normalizeWebURL(request.webURL.value_or(QString()));
        clone.webURL = address;
        clone.sourceAppName = QUrl(address).host();
        clone.sourceBundleIdentifier = QString();
        clone.detectedEngine = DetectedAppEngine::nativeMacOS;
        clone.strategy = IsolationStrategy::homeOverride;
    } else {
        const bool desktopEntry = Platform::DesktopApplications::isEntryPath(request.sourceAppPath);
        std::optional<InstalledApp> inspected;
        if (desktopEntry) {
            // An entry no clone can run is refused with the note the studio shows beside it.
            inspected = AppCompatibilityDetector::inspectApp(request.sourceAppPath);
            if (inspected && inspected->unavailableReason)
                throw ParvelError::applicationUnavailable(inspected->name, inspected->compatibilityNoteEN,
                                                          inspected->compatibilityNoteTR);
            clone.sourceAppPath = DesktopEntryBundle::readUsable(request.sourceAppPath).path;
        }
        // An empty path would name the current folder; it names no application.
        if (clone.sourceAppPath.isEmpty() || !Platform::existsAt(clone.sourceAppPath))
            throw ParvelError::targetAppNotFound(request.sourceAppPath);
        if (desktopEntry) {
            if (!inspected)
                throw ParvelError::notAnApplicationBundle(clone.sourceAppPath);
        } else {
            // Inspection first: it names the file it could not read (a pipe for an Info.plist, say).
            inspected = AppCompatibilityDetector::inspectApp(clone.sourceAppPath);
            requireApplicationBundle(clone.sourceAppPath);
        }
        clone.sourceAppName = inspected ? inspected->name : displayName;
        clone.sourceBundleIdentifier = inspected ? inspected->bundleIdentifier : QString();
        clone.detectedEngine = inspected ? inspected->engine : DetectedAppEngine::nativeMacOS;
        clone.strategy = AppCompatibilityDetector::resolveStrategy(request.strategy, inspected);
    }

    clone.profileDirectoryPath = request.customProfileDirectory
                                     ? claimProfileDirectory(request, id, uuidText)
                                     : ParvelPaths::profileDirectory(id, displayName, profilesRoot);
    clone.previewIconPath = ParvelPaths::previewIconFile(id, thumbnailsRoot);
    // Everything made from here on is named as this run's until the caller stores the record
    // (and releases the claims); a run killed before that leaves nothing the next one misses.
    const bool profileExisted = Platform::existsAt(clone.profileDirectoryPath);
    QList<WorkInProgress::PathClaim> claims;
    if (!profileExisted)
        claims.append({clone.profileDirectoryPath, id});
    // The generated bundle the clone will run is in use from here on, before its record is
    // stored; an ended run's claim of it never removes it (other clones may run it too).
    if (Platform::DesktopApplications::isEntryPath(request.sourceAppPath))
        claims.append({ParvelPaths::desktopEntryBundle(clone.sourceAppPath), id, true});
    claims.append({clone.previewIconPath, id});
    QStringList reserved;
    for (const QString &path : request.reservedShortcutPaths)
        reserved.append(Platform::standardizedPath(path));
    try {
        clone.shortcutBundlePath = claimShortcutPath(displayName, Platform::standardizedPath(request.outputDirectory),
                                                     reserved, id, claims, request.withDesktopEntry);
    } catch (...) {
        WorkInProgress::releaseClone(id);
        throw;
    }

    clone.launchOptions() = request.launchOptions();
    clone.notes = request.notes;
    clone.globalHotkey = std::nullopt;
    clone.isFavorite = false;
    clone.launchAtStartup = false;
    clone.createdAt = QDateTime::currentDateTimeUtc();
    clone.lastLaunchedAt = std::nullopt;
    clone.launchCount = 0;

    // The shortcut's folder is this run's now, whatever comes into it; claimed with what its
    // bundle is built from.
    const BuildPaths building = BuildPaths::of(clone);
    WorkInProgress::claimAll(QList<WorkInProgress::PathClaim>{{clone.shortcutBundlePath, id}} + building.claims());
    // A creation that fails part-way takes back what it made, so nothing unlisted stays behind.
    try {
        assembleClaimed(clone, runtimeRoot, request.withDesktopEntry, launcherBinaryOverride, onStep, drawIcon, building);
    } catch (...) {
        removeUnfinished(clone, profileExisted);
        throw;
    }
    return clone;
}

void discardUnstored(const CloneInstance &clone)
{
    unregisterDesktopEntry(clone.shortcutBundlePath);
    WorkInProgress::removeClaimedByClone(clone.id);
}

void assembleBundle(const CloneInstance &clone, const QString &runtimeRoot, bool withDesktopEntry,
                    const std::optional<QString> &launcherBinaryOverride, const Progress &onStep,
                    const IconDrawer &drawIcon)
{
    const BuildPaths building = BuildPaths::of(clone);
    WorkInProgress::claimAll(building.claims());
    assembleClaimed(clone, runtimeRoot, withDesktopEntry, launcherBinaryOverride, onStep, drawIcon, building);
}

} // namespace CloneBundleBuilder
