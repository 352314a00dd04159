#pragma once

#include "ParvelCore/Builder/CloneCreateSpec.h"
#include "ParvelCore/Builder/CloneHealthIssue.h"
#include "ParvelCore/Builder/CloneIconRequest.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Files/ByteProgress.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <type_traits>

// Builds clones on disk: the shortcut bundle (launcher-only or an in-place copy of the
// application), its icon and desktop registration, and the profile folder. Shortcuts are not
// code-signed: Linux has no signing tool or keychain for them.
// Stateless; every operation runs on the caller's thread. File steps throw
// Platform::FileError (or ParvelError) and undo nothing; registration never fails.
namespace CloneBundleBuilder {

// Progress of a long run, told on the thread doing it: its steps (for a build 1 to 4, with a
// message in `language`, the caller's) and, while it copies, packs or unpacks, the bytes done
// of the total. Either part may be left out; a step callback alone converts to it.
struct Progress {
    using Steps = std::function<void(int step, int stepCount, const QString &message)>;
    Steps onStep;
    Platform::ByteProgress onBytes;
    VantoLanguage language = VantoLanguage::en;

    Progress() = default;
    Progress(Steps steps, Platform::ByteProgress bytes)
        : onStep(std::move(steps))
        , onBytes(std::move(bytes))
    {
    }
    template <typename F>
        requires std::is_invocable_v<F, int, int, const QString &>
    Progress(F steps) // NOLINT(google-explicit-constructor): a lambda stands for the steps
        : onStep(std::move(steps))
    {
    }

    void step(int number, int count, const QString &message) const
    {
        if (onStep)
            onStep(number, count, message);
    }
};

// ---- Creation ---------------------------------------------------------------------------

// A clone's icon being drawn, started before its bundle is copied: calling it waits for the
// drawing and throws what it failed with (again on a later call). However the assembly ends,
// the last copy's destruction waits for the drawing, so its files are never removed under it.
using IconDrawing = std::function<void()>;
// Starts drawing the icon a request describes.
using IconDrawer = std::function<IconDrawing(const CloneIconRequest &)>;
// Draws in this process, on a thread of its own (CloneIconComposer, so the program needs
// QtGui).
IconDrawer drawIconOnThread();

// The still icon of a clone made from the request, without its files' paths: a caller that
// draws it before creation asks for it takes a drawing of this request. A desktop entry's
// clone draws from the bundle made of the entry, which this does not name.
CloneIconRequest iconRequestFor(const CloneCreateSpec &request);

// The one way clones are made. Returns the new record and stores nothing. A chosen profile
// folder that already holds anything is refused (ParvelError::profileFolderNotEmpty) before
// anything is made; a derived one (customProfileDirectoryIsDerived) gets "-" and the clone's
// short identifier appended instead. The shortcut's path is claimed (an empty folder made in
// one step) before the bundle is built, so creations running at once never share one. What it
// makes stays claimed as this process's work in progress (WorkInProgress) until the caller,
// having stored the record, calls WorkInProgress::releaseClone; a failure releases it.
CloneInstance createClone(const CloneCreateSpec &request, const QString &profilesRoot, const QString &runtimeRoot,
                          const QString &thumbnailsRoot, const std::optional<QString> &launcherBinaryOverride = {},
                          const Progress &onStep = {}, const IconDrawer &drawIcon = drawIconOnThread());
// Takes back a clone this process made and could not store (the store refused, a later copy of
// a batch failed): its desktop registration and every path its claims name go.
void discardUnstored(const CloneInstance &clone);
// Builds everything on disk for a complete record: profile folder, icon, bundle and (when
// asked) registration. Creation and rebuilding share it.
void assembleBundle(const CloneInstance &clone, const QString &runtimeRoot, bool withDesktopEntry,
                    const std::optional<QString> &launcherBinaryOverride = {}, const Progress &onStep = {},
                    const IconDrawer &drawIcon = drawIconOnThread());
// "<base>.app" in the folder, else "<base> (2).app", "<base> (3).app" … whichever is free
// first: nothing there, and not one of the `reserved` paths.
QString uniqueShortcutPath(const QString &baseName, const QString &folder, const QStringList &reserved = {});
// Whether the bundle is this clone's shortcut: its Info.plist's ParvelInstanceID, or without
// one its clone-config.json, names the clone. Anything else at a clone's shortcut path (another
// clone's shortcut, a user's own application) is never replaced or removed for it.
bool isShortcutOf(const QString &bundlePath, const QUuid &cloneID);
// Whether the bundle at the clone's shortcut path is another clone's shortcut (it names a
// clone, not this one): a clone read with a new id
// (its own repeated another's, or it had none) still names the shortcut it had, which would
// start that other clone. Such a clone gets its own (rebuildShortcut builds it beside) before
// it is launched.
bool shortcutIsAnothers(const CloneInstance &clone);
// Whether the clone's own shortcut carries a launch configuration naming another profile folder
// than its record: a run cut short after the moved record was stored and before the shortcut
// was built again. Launching it would start the clone on the folder its data left.
bool shortcutNamesOtherProfile(const CloneInstance &clone);
// Trimmed, "https://" added when no scheme is given; only http and https with a host pass.
// Throws ParvelError::invalidWebURL carrying the text as given.
QString normalizeWebURL(const QString &text);

// ---- Launcher-only shortcut -------------------------------------------------------------

// The override when it is an executable file, else parvel-launcher beside the running
// executable.
std::optional<QString> locateLauncherBinary(const std::optional<QString> &overridePath);
// The start of assembling a shortcut: the launcher it will carry (launcherHelperMissing when
// there is none), with whatever stood at `shortcutPath` removed.
QString beginAssembly(const QString &shortcutPath, const std::optional<QString> &launcherBinaryOverride);
// Copies the launcher to `destination` (mode 0755) and the modules that lie beside it
// (LauncherModuleFiles) into the same folder, so the shortcut works wherever the program that built it goes.
void installLauncher(const QString &launcher, const QString &destination);
// Writes the launcher's Contents/Resources/clone-config.json, for the owner alone (it can
// carry environment variables, proxy credentials and tokens).
void writeLaunchConfig(const QString &contentsPath, const CloneLaunchConfig &config);
// The clone's icon file, waited for if it is still being drawn: a copy goes on meanwhile.
using IconFile = std::function<QString()>;

// Replaces whatever is at shortcutPath with a bundle holding the launcher, the icon,
// clone-config.json and the Info.plist of the clone.
void assembleMicroLauncherShortcut(const CloneInstance &clone, const CloneLaunchConfig &launchConfig,
                                   const QString &shortcutPath, const IconFile &icns,
                                   const std::optional<QString> &launcherBinaryOverride);

// Sets each override's trimmed key (entries with an empty key skipped) to its value read as a
// Boolean, integer, real number or text; later entries win. The keys the builder owns
// (CFBundleExecutable, CFBundleIdentifier, ParvelInstanceID, ParvelManaged) are never
// overridden. Both bundle kinds use it.
void applyInfoPlistOverrides(QVariantMap &info, const QList<EnvVarEntry> &overrides);

// ---- In-place copy ----------------------------------------------------------------------

bool shouldUseUnifiedInPlaceBundle(const CloneInstance &clone);
// Replaces whatever is at shortcutPath with a copy of the source application that carries
// the clone's identity, icon and configuration and starts through the launcher.
void assembleUnifiedInPlaceBundle(const CloneInstance &clone, const CloneLaunchConfig &launchConfig,
                                  const QString &shortcutPath, const IconFile &icns,
                                  const std::optional<QString> &launcherBinaryOverride,
                                  const Platform::ByteProgress &onBytes = {});

// ---- Registration ----------------------------------------------------------------------

// A desktop entry for the bundle, so the desktop's launcher lists it; removed again below. With
// `openWith` it offers to open the bundle's document and URL types.
void registerDesktopEntry(const QString &bundlePath, bool openWith = false);
void unregisterDesktopEntry(const QString &bundlePath);

// ---- Audit ------------------------------------------------------------------------------

// Per clone, in order: a missing source application (application clones; failure), a profile
// folder in a protected place, a missing shortcut bundle, a missing profile folder (warnings).
// Messages in the language given. Changes nothing.
QList<CloneHealthIssue> auditClones(const QList<CloneInstance> &clones, VantoLanguage language);

// ---- Rebuild, relocation and removal ----------------------------------------------------

// Builds the clone's shortcut again from its record. When the bundle's name is no longer the
// clone's sanitized name, the new bundle takes the first free numbered name in the same
// folder (its own current name counting as free), the old one is unregistered and deleted,
// and a Dock tile of the old one moves to the new one. A bundle at the clone's path that is not
// its own is left alone, and the shortcut built under the first free name beside it. Returns the record with the bundle
// path it now has; the caller saves it. An assembly error is thrown with the old bundle intact.
// With `record`, a shortcut that moves is stored by it (given the rebuilt record) before the
// old one goes, both claimed meanwhile: a run killed in between leaves the clone with the
// bundle its stored record names, the other one removed by the next run.
CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &runtimeRoot, bool withDesktopEntry,
                              const std::optional<QString> &launcherBinaryOverride = {},
                              const Progress &onStep = {},
                              const std::function<void(const CloneInstance &)> &record = {});
// The data half of relocateProfileDirectory: moves the profile's top-level entries (except
// "preview.png") into the new folder when asked, never replacing what is there or following a
// link, deletes the old folder when nothing else is left, and returns the record pointing at
// the new folder and at the preview icon in the thumbnails folder. A target that holds other
// files without this clone's marker, or that is a link, is refused with
// ParvelError::profileFolderNotEmpty before anything moves, and so is a current folder that is
// not the one Parvel made for the clone (CloneProcessCoordinator::requireOwnProfile). A move
// is whole or undone: when an entry cannot move, those moved go back and
// ParvelError::profileMoveUndone says so (profileMoveNotUndone when some could not).
CloneInstance relocateProfileData(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                                  const QString &thumbnailsRoot, const Platform::ByteProgress &onBytes = {});
// Stores the rebuilt record's shortcut path into the clone's stored record: rebuildShortcut's
// `record` for a clone the store holds.
void storeShortcutPath(ParvelStore &store, const CloneInstance &rebuilt, VantoLanguage language);
// relocateProfileData with the moved record stored at once, under the store's lock, before
// the next clone moves: the move is claimed (WorkInProgress::claimMove), so a run killed
// before the record was stored has its data put back by the next run, and the clone is
// either wholly where it was or wholly moved. Then the shortcut is rebuilt and a bundle that
// moved stored as rebuildShortcut's `record` does. Returns the record as stored;
// ParvelError::cloneNotFound when the store no longer holds the clone (nothing moves then).
CloneInstance relocateAndRecord(ParvelStore &store, const CloneInstance &clone, const QString &newProfilePath,
                                bool moveExistingData, const QString &runtimeRoot, bool withDesktopEntry, VantoLanguage language,
                                const std::optional<QString> &launcherBinaryOverride = {},
                                const Platform::ByteProgress &onBytes = {});
// relocateProfileData, then rebuildShortcut of the moved record; when the rebuild fails the
// data goes back (profileMoveUndone or profileMoveNotUndone carrying the rebuild's error).
// Relocation and relocateAndRecord refuse to move a running clone's data
// (CloneProcessCoordinator::CloneStillRunning).
CloneInstance relocateProfileDirectory(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                                       const QString &runtimeRoot, const QString &thumbnailsRoot,
                                       bool withDesktopEntry,
                                       const std::optional<QString> &launcherBinaryOverride = {},
                                       const Platform::ByteProgress &onBytes = {});
// Claims for removal what removeCloneArtifacts takes away (the clone's own shortcut with its
// menu entry and icon, the preview icon, the profile folder when erased), before the record
// goes: a run killed after its record went has them removed by the next run, while a record
// still naming them keeps them. An erase that would be refused is thrown first.
// removeCloneArtifacts releases the claims.
void claimArtifacts(const CloneInstance &clone, bool deleteProfileData, const QString &allowedProfilesRoot);
// Releases what claimArtifacts claimed, for a record that stays (its removal could not be
// stored): a claim left behind would remove its files once the record went another way.
void releaseArtifacts(const CloneInstance &clone, bool deleteProfileData);
// Asks the clone to stop, unregisters and deletes its shortcut, deletes its preview icon,
// erases its profile data when asked and removes its runtime record. An erase that would be
// refused (ParvelError::unsafeCleanupPath) is found out first, before anything is removed, and
// so is a clone that, asked to quit, still runs (CloneProcessCoordinator::CloneStillRunning). A
// bundle at the shortcut path that is not this clone's is left alone: then the result is
// false. Touches neither the Dock nor the store. A refusal's text is in the language given.
bool removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData, const QString &allowedProfilesRoot,
                          VantoLanguage language);

} // namespace CloneBundleBuilder
