/*
 * Puts the studio's clone operations on top of the core's static services: a method forwards its
 * arguments and adds what the studio decides, such as the language of texts, a claim around a move
 * or a fallback icon. The methods shown keep no state of their own; records, paths and stores come
 * in with each call, and changed records go back to the caller to be stored. Failures mostly leave
 * as exceptions, which describe turns into text for the user. A profile move has a fixed order: it
 * is claimed before any data is touched, and the claim outlives a successful return. Background
 * work shares one small thread pool, handed out by studioWorkers.
 */
#include "Parvel/ViewModel/CloneStudioEngine.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/DesktopEntryBundle.h"
#include "ParvelCore/Builder/CloneIconLabels.h"
#include "ParvelCore/Builder/WebFaviconFetcher.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/AppCompatibilityDetector.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/Folders.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Design/VantoHexColor.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The engine speaks the studio's language: the kit's, which the view model keeps as its own.
VantoLanguage studioLanguage() { return VantoLanguage::current(); }

// Works on its own copy, taken by value, so the caller's progress object keeps the language it
// had. Creation and import pass their progress through here; export hands it on as it came, and
// relocation passes on the byte callback alone.
CloneBundleBuilder::Progress inStudioLanguage(CloneBundleBuilder::Progress progress)
{
    progress.language = studioLanguage();
    return progress;
}

} // namespace

QList<CloneRuntimeStatus> CloneStudioEngine::runtimeStatuses(const QList<CloneInstance> &clones,
                                                             const QString &runtimeRoot) const
{
    return CloneProcessCoordinator::runtimeStatuses(clones, runtimeRoot);
}

CloneProcessCoordinator::LaunchOutcome CloneStudioEngine::launchOrFocus(const CloneInstance &clone,
                                                                        const QString &runtimeRoot) const
{
    return CloneProcessCoordinator::launchOrFocus(clone, studioLanguage(), runtimeRoot);
}

// The three steps build on each other: the profile is adopted first, the shortcut is checked and
// if need be rebuilt next, and the launch comes last, so that it never starts from a shortcut
// known to belong to another clone or profile. The result carries what each step did; an empty
// `rebuilt` means the shortcut was left as it was.
CloneStudioEngine::OwnLaunch CloneStudioEngine::launchWithOwnShortcut(const CloneInstance &clone,
                                                                     const QString &runtimeRoot,
                                                                     bool withDesktopEntry, ParvelStore &store) const
{
    OwnLaunch launch;
    // A record that lost its id takes back the profile its marker still ties to the old one.
    launch.adoptedFrom = CloneProcessCoordinator::adoptOrphanedProfile(clone, [&store] { return store.loadClones(); });
    // A run cut between storing a moved record and rebuilding its shortcut left one that starts
    // the old profile.
    if (CloneBundleBuilder::shortcutIsAnothers(clone) || CloneBundleBuilder::shortcutNamesOtherProfile(clone))
        launch.rebuilt = rebuildShortcut(clone, runtimeRoot, withDesktopEntry, store);
    // The rebuilt record may name another shortcut than the one passed in, so the launch has to
    // use it when there is one; otherwise the caller's record serves.
    launch.outcome = launchOrFocus(launch.rebuilt.value_or(clone), runtimeRoot);
    return launch;
}

// Throws only when nothing was stopped and a reason is given. With nothing stopped and no reason,
// the outcome goes back as an ordinary result, which callers can show as already stopped.
CloneProcessCoordinator::StopOutcome CloneStudioEngine::stopClone(const CloneInstance &clone, bool force,
                                                                  const QString &runtimeRoot) const
{
    const CloneProcessCoordinator::StopOutcome outcome = CloneProcessCoordinator::stopClone(clone, force, runtimeRoot);
    // Nothing asked and a process refused: that is no "already stopped".
    if (!outcome.stopped && !outcome.failure.isEmpty())
        throw std::runtime_error(outcome.failure.toStdString());
    // An outcome that stopped something can still carry a failure text, for instance when one
    // process ended and another refused; a caller that wants to tell of it has to read `failure`
    // itself.
    return outcome;
}

CloneProcessCoordinator::StorageBreakdown CloneStudioEngine::calculateStorageBreakdown(const CloneInstance &clone) const
{
    return CloneProcessCoordinator::calculateStorageBreakdown(clone);
}

DockPinService::DockState CloneStudioEngine::dockState() const { return DockPinService::dockState(); }

bool CloneStudioEngine::isPinned(const CloneInstance &clone) const
{
    return DockPinService::isPinned(clone.shortcutBundlePath);
}

bool CloneStudioEngine::addToDock(const CloneInstance &clone) const
{
    return DockPinService::addToDock(clone.shortcutBundlePath);
}

// False covers two cases the caller cannot tell apart: the shortcut belongs to another clone, so
// the dock was not asked at all, or the dock service itself answered false.
bool CloneStudioEngine::removeFromDock(const CloneInstance &clone) const
{
    // A clone read with a new id may still name another clone's shortcut, whose tile stays.
    if (CloneBundleBuilder::shortcutIsAnothers(clone))
        return false;
    return DockPinService::removeFromDock(clone.shortcutBundlePath);
}

int CloneStudioEngine::addBatchToDock(const QStringList &shortcutPaths) const
{
    return DockPinService::addBatchToDock(shortcutPaths);
}

CloneInstance CloneStudioEngine::createClone(const CloneCreateSpec &request, const QString &profilesRoot,
                                             const QString &runtimeRoot, const QString &thumbnailsRoot,
                                             const Progress &onStep) const
{
    return CloneBundleBuilder::createClone(request, profilesRoot, runtimeRoot, thumbnailsRoot, std::nullopt,
                                           inStudioLanguage(onStep));
}

// The new shortcut path is written to `store` through the callback, during the rebuild, not by the
// caller afterwards. The returned record is still needed to bring the list on show up to date.
CloneInstance CloneStudioEngine::rebuildShortcut(const CloneInstance &clone, const QString &runtimeRoot,
                                                 bool withDesktopEntry, ParvelStore &store) const
{
    return CloneBundleBuilder::rebuildShortcut(clone, runtimeRoot, withDesktopEntry, {}, {},
                                               [&store](const CloneInstance &rebuilt) {
                                                   // `store` is held by reference here, so it has to
                                                   // stay alive for as long as the builder may run this
                                                   // callback.
                                                   CloneBundleBuilder::storeShortcutPath(store, rebuilt, studioLanguage());
                                               });
}

// On success the claim is deliberately left standing: the caller releases it once the moved record
// is on disk. Releasing it here would leave a gap in which the data is at the new place, the
// stored record names the old one, and no later run knows of the move.
CloneInstance CloneStudioEngine::relocateProfileDirectory(const CloneInstance &clone, const QString &newProfilePath,
                                                          const QString &runtimeRoot, const QString &thumbnailsRoot,
                                                          bool withDesktopEntry, const Progress &onStep) const
{
    // Claimed until the view model has stored the moved record: a studio killed before that
    // has the data put back by the next run, where the stored record still has it.
    const bool moves = Platform::standardizedPath(clone.profileDirectoryPath) != Platform::standardizedPath(newProfilePath);
    // Two spellings of one folder compare equal once standardized, and then nothing is claimed.
    // The handlers below test the same flag, so they never release a claim this call did not make.
    if (moves)
        WorkInProgress::claimMove(clone.profileDirectoryPath, newProfilePath, clone.id);
    // The claim stands outside the try: if claiming itself throws, no data has moved and no
    // handler runs.
    try {
        // Only the byte counts of the copy are reported; the other parts of `onStep` are not used
        // for a relocation.
        return CloneBundleBuilder::relocateProfileDirectory(clone, newProfilePath, true, runtimeRoot, thumbnailsRoot,
                                                            withDesktopEntry, std::nullopt, onStep.onBytes);
    } catch (const ParvelError &error) {
        // Refused, or put back whole: nothing is left for a later run to put back. What could
        // not go back stays claimed.
        if (moves && error.kind() != ParvelError::Kind::profileMoveNotUndone)
            WorkInProgress::release(newProfilePath);
        throw;
    } catch (...) {
        if (moves)
            WorkInProgress::release(newProfilePath);
        // A bare throw passes on the original exception with its own type, which describe needs to
        // choose the right text.
        throw;
    }
}

void CloneStudioEngine::claimArtifacts(const CloneInstance &clone, bool deleteProfileData,
                                       const QString &allowedProfilesRoot) const
{
    CloneBundleBuilder::claimArtifacts(clone, deleteProfileData, allowedProfilesRoot);
}

void CloneStudioEngine::releaseArtifacts(const CloneInstance &clone, bool deleteProfileData) const
{
    CloneBundleBuilder::releaseArtifacts(clone, deleteProfileData);
}

// Nothing at this level claims or releases the artifacts; claimArtifacts and releaseArtifacts are
// separate calls, left to the caller to place around the removal.
void CloneStudioEngine::removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData,
                                             const QString &allowedProfilesRoot) const
{
    CloneBundleBuilder::removeCloneArtifacts(clone, deleteProfileData, allowedProfilesRoot, studioLanguage());
}

// Opens a store of its own on `storeRoot`, so what counts as used is the list as it is on disk,
// not the one on show with changes still waiting to be saved.
void CloneStudioEngine::removeUnusedDesktopEntryBundles(const QString &storeRoot) const
{
    try {
        // The list is read before the removal starts. If reading throws, nothing is removed,
        // whereas an unreadable list taken for an empty one would make every bundle look unused.
        // Errors other than the store's still reach the caller.
        DesktopEntryBundle::removeUnused(ParvelStore(storeRoot).loadClones());
    } catch (const ParvelStoreError &) {
        // They wait for the next deletion.
    }
}

QList<CloneHealthIssue> CloneStudioEngine::auditClones(const QList<CloneInstance> &clones) const
{
    return CloneBundleBuilder::auditClones(clones, studioLanguage());
}

std::optional<QString> CloneStudioEngine::locateLauncherBinary() const
{
    return CloneBundleBuilder::locateLauncherBinary(std::nullopt);
}

qint64 CloneStudioEngine::copyProfileDataSafely(const QString &sourcePath, const QString &destinationPath,
                                                const QUuid &targetCloneID) const
{
    return CloneProcessCoordinator::copyProfileDataSafely(sourcePath, destinationPath, targetCloneID);
}

void CloneStudioEngine::prepareProfileDirectory(const CloneLaunchConfig &config) const
{
    CloneProcessCoordinator::prepareProfileDirectory(config);
}

void CloneStudioEngine::safelyEraseProfileData(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                                               const QUuid &expectedCloneID, bool preservePreviewIcon) const
{
    CloneProcessCoordinator::safelyEraseProfileData(profileDirectoryPath, allowedProfilesRoot, expectedCloneID,
                                                    preservePreviewIcon);
}

CloneProcessCoordinator::CacheCleanResult CloneStudioEngine::cleanDisposableCaches(const QString &profileDirectoryPath,
                                                                                   const QString &allowedProfilesRoot,
                                                                                   const QUuid &expectedCloneID) const
{
    return CloneProcessCoordinator::cleanDisposableCaches(profileDirectoryPath, allowedProfilesRoot, expectedCloneID);
}

CloneArchiveService::ExportResult CloneStudioEngine::exportClone(const CloneInstance &clone, const QString &archivePath,
                                                                 const Progress &onStep) const
{
    return CloneArchiveService::exportClone(clone, archivePath, true, onStep);
}

CloneArchiveService::ArchiveContents CloneStudioEngine::inspectArchive(const QString &archivePath) const
{
    return CloneArchiveService::inspectArchive(archivePath, studioLanguage());
}

// The service takes `choice` before `takenNames`, the reverse of the order here; keep that in mind
// when adding a parameter to either side.
CloneInstance CloneStudioEngine::importClone(const QString &archivePath, const QString &outputDirectory,
                                             const QString &profilesRoot, const QString &runtimeRoot,
                                             const QString &thumbnailsRoot, bool withDesktopEntry,
                                             bool addToDock, const QStringList &takenNames, const Progress &onStep,
                                             const CloneArchiveService::LaunchSettingsChoice &choice) const
{
    return CloneArchiveService::importClone(archivePath, outputDirectory, profilesRoot, runtimeRoot, thumbnailsRoot,
                                            withDesktopEntry, addToDock, std::nullopt, inStudioLanguage(onStep), {}, choice,
                                            takenNames);
}

QList<InstalledApp> CloneStudioEngine::scanInstalledApps() const
{
    return AppCompatibilityDetector::scanInstalledApps({}, true);
}

std::optional<InstalledApp> CloneStudioEngine::inspectApp(const QString &appPath) const
{
    return AppCompatibilityDetector::inspectApp(appPath);
}

std::optional<QString> CloneStudioEngine::fetchSiteIcon(const QString &webAddress, const QString &folder) const
{
    return WebFaviconFetcher::fetchAndSaveIcon(webAddress, folder);
}

QImage CloneStudioEngine::composePreviewImage(const CloneInstance &clone) const
{
    // Only an app clone hands over its source path. For any other kind the path is withheld, even
    // if the record has one filled in.
    const std::optional<QString> sourceAppPath =
        clone.kind == CloneKind::appInstance ? std::optional<QString>(clone.sourceAppPath) : std::nullopt;
    // Drawn with the default dock effect settings, so the preview does not change with the
    // settings the user has chosen.
    return CloneIconComposer::composePreviewImage(clone.kind, sourceAppPath, clone.name, clone.webURL, clone.iconStyle,
                                                  DockEffectSettings::defaultSettings(), 0, 128);
}

// Tries the application's own icon first and falls back to a monogram of its name. Gives nothing
// only when there is neither an icon nor a name to draw.
std::optional<QImage> CloneStudioEngine::applicationIcon(const QString &appPath) const
{
    if (std::optional<QImage> icon = CloneIconComposer::applicationIcon(appPath))
        return icon;
    // An application without an icon of its own shows its name's letters, as its clones do.
    QString name;
    // The path alone decides how the name is read. A desktop entry that cannot be read is not
    // tried again as a bundle: its name stays empty and the result is nothing.
    if (Platform::DesktopApplications::isEntryPath(appPath)) {
        if (const auto entry = Platform::DesktopApplications::read(appPath))
            name = entry->name;
    } else if (const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(appPath)) {
        name = bundle->displayName();
    }
    if (name.isEmpty())
        return std::nullopt;
    // The colour comes from a default icon style, so monograms of different applications share one
    // badge colour.
    return CloneIconLabels::renderWebAppMonogramIcon(name, std::nullopt,
                                                     VantoHexColor::parseHexColor(IconStyleConfig().badgeColorHex), 128);
}

// Two at a time: with a thread per processor, saves, reads and looks running together left the
// window's thread and the threads that paint with it waiting for a processor, and each thread
// kept a heap of its own that use only grew.
struct StudioWorkers : QThreadPool {
    // The limit is on threads, not on tasks: further work queues until a thread is free. When the
    // clones, groups and settings are all saved at once, two saves run and the third waits for one
    // of them to end.
    StudioWorkers() { setMaxThreadCount(2); }
};
// Built on first use, from whichever thread asks first, and destroyed with the program's other
// statics.
Q_GLOBAL_STATIC(StudioWorkers, workers)

QThreadPool &studioWorkers()
{
    // Work still running when the application goes is waited for then, as Qt waits for its
    // global pool: after that, what the work uses of the application (icons, fonts) is gone.
    static const bool waitedForAtExit = [] {
        // Post routines run while the application object is being destroyed, which is earlier than
        // the destruction of statics. Waiting has no time limit here, so a long task delays the
        // exit until it is done.
        qAddPostRoutine([] { workers()->waitForDone(); });
        // The value itself means nothing; a static local is initialized once, even with several
        // threads calling, so the routine is registered a single time.
        return true;
    }();
    Q_UNUSED(waitedForAtExit);
    return *workers();
}

// Takes the language as a parameter instead of asking for the studio's, so the caller decides
// which one the text is in. `error` must hold an exception: rethrowing an empty pointer is
// undefined.
QString CloneStudioEngine::describe(std::exception_ptr error, VantoLanguage language)
{
    try {
        // Rethrowing is the only way to get at the type inside an exception pointer. Handlers are
        // tried from the top, so the most specific one has to stay first and the catch-all last.
        std::rethrow_exception(error);
    } catch (const ParvelError &parvelError) {
        return parvelError.localizedDescription(language);
    } catch (const std::exception &exception) {
        // Read as UTF-8, which matches how stopClone packs its failure text with toStdString, so
        // non-English letters survive the round trip. Such a text is shown as it is, whatever
        // `language` says.
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return vantoText(u"An unexpected error occurred."_s, u"Beklenmeyen bir hata oluştu."_s, language);
    }
}
