#pragma once

#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/CloneLaunchOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// Backup archives of one clone: a zip whose single top folder "parvel-export-<UUID>" holds
// "clone-manifest.json" and, when asked, "profile-data" (the profile without symbolic
// links, profile marker or preview icons). Export never changes the clone; import always
// makes a new clone. Nothing here touches the store or the Dock.
namespace CloneArchiveService {

inline constexpr const char *manifestFileName = "clone-manifest.json";
inline constexpr const char *profileDataFolderName = "profile-data";
// Preview icons are never carried in an archive, at any depth; neither is the profile marker
// (CloneProcessCoordinator::profileMarkerFilename).
inline constexpr const char *previewIconName = "preview.png";

struct ExportResult {
    QString archivePath;
    quint64 archiveBytes = 0;
    int copiedFileCount = 0;
    int skippedSymlinkCount = 0;
};

// Progress of a long run: the entry's number (from 1), the number of entries and its name, and
// the bytes packed or unpacked of the total.
using Progress = CloneBundleBuilder::Progress;

// Writes the archive at `archivePath`; an existing file there is replaced once the new
// archive is complete, while an existing folder is never touched (the export fails).
// Throws ParvelError, Platform::FileError or Json errors.
ExportResult exportClone(const CloneInstance &clone, const QString &archivePath, bool includeProfileData,
                         const Progress &onStep = {});

// What of an archive's launch settings a new clone keeps: they decide what the clone runs,
// where its traffic goes, what it opens and how apart it is, so each is kept only when the
// user chose it, having seen it. What is not kept goes back to a new clone's default.
struct LaunchSettingsChoice {
    bool keepArguments = false;
    bool keepEnvironment = false;
    // The rest: Info.plist overrides, proxy, Open With, the home and keyring isolation and the
    // shared home links.
    bool keepOtherSettings = false;

    static LaunchSettingsChoice keepAll() { return {true, true, true}; }
};

// The options with what `choice` does not keep set back to their defaults.
void dropLaunchSettings(CloneLaunchOptions &options, const LaunchSettingsChoice &choice);

// What an archive would make, read without unpacking or building anything: the manifest's
// clone as the archive has it, and the files and bytes of the profile data it brings.
struct ArchiveContents {
    CloneInstance clone;
    int profileFileCount = 0;
    quint64 profileBytes = 0;
};
// Refuses, as importClone does, an archive with unsafe entries or no manifest (a refusal's text
// in the language given). Throws ParvelError, Platform::FileError and Json errors.
ArchiveContents inspectArchive(const QString &archivePath, VantoLanguage language);

// Makes a new clone from the archive's manifest (new identifier, shortcut in
// `outputDirectory`, profile under `profilesRoot`) and fills its profile with the archive's
// "profile-data". Before anything is unpacked, an archive whose entries are absolute, climb
// out with "..", or are links or special files is refused; the archive is unpacked into a
// private staging folder that is always removed, and nothing is ever written through a link.
// Saves nothing and pins nothing; the shortcut never takes one of `reservedShortcutPaths`
// (those stored clones name). The archive's arguments and environment come along only as
// `choice` says; a variable whose name is no variable name (isVariableName) never does. A
// name one of `takenNames` holds (ignoring case) gets the next free number after it
// ("Mail 2"). Throws ParvelError, Platform::FileError, Json errors and the errors of clone
// creation.
CloneInstance importClone(const QString &archivePath, const QString &outputDirectory, const QString &profilesRoot,
                          const QString &runtimeRoot, const QString &thumbnailsRoot, bool withDesktopEntry,
                          bool addToDock, const std::optional<QString> &launcherBinaryOverride = {},
                          const Progress &onStep = {}, const QStringList &reservedShortcutPaths = {},
                          const LaunchSettingsChoice &choice = {}, const QStringList &takenNames = {});

// `name`, or when `takenNames` holds it (ignoring case) the first of "name 2", "name 3" … it does not.
QString freeCloneName(const QString &name, const QStringList &takenNames);

// What a clone runs when it starts, where its traffic goes, what it opens and how apart it is,
// for the user to see before an imported one is made.
struct LaunchSummary {
    // The source application's name and its bundle or desktop entry; a web app's host and address.
    QString application;
    QString source;
    // The program and the words its desktop entry gives it, as one shell line; empty for a web
    // app, which opens in a window of its own.
    QString program;
    // The clone's own launch arguments, as one shell line.
    QString arguments;
    // The variables the launch would set, with their values, in order; and the names it refuses.
    QList<EnvVarEntry> environment;
    QStringList refusedVariables;
    QList<EnvVarEntry> infoPlistOverrides;
    // The name the desktop's menu gives the clone (an Info.plist override may set it).
    QString menuName;
    CloneProxyConfig proxy;
    // Open With, and the content types and address schemes the menu entry would register for it.
    bool openWith = false;
    QStringList openWithTypes;
    bool isolateHomeAndKeyring = true;
    // The items of the real home linked into the clone's own.
    QStringList homeLinks;
    // The profile data an archive brings.
    int profileFileCount = 0;
    quint64 profileBytes = 0;

    // Whether anything in the launch settings differs from a new clone's: arguments, variables
    // (refused ones too), overrides, an active proxy, Open With, the isolation off or other links.
    bool bringsLaunchSettings() const;
    // Whether the settings LaunchSettingsChoice::keepOtherSettings keeps differ from a new clone's.
    bool bringsOtherSettings() const;
};
LaunchSummary launchSummaryOf(const CloneInstance &clone);
// An archive's clone as it would come in: under the first name `takenNames` leaves free.
LaunchSummary launchSummaryOf(const ArchiveContents &contents, const QStringList &takenNames = {});
// One line per part, as the studio's sheet and the command line show them: the source
// application, the program, the arguments, each variable with its whole value, the refused
// names, the name in the menu and each Info.plist override, the proxy, Open With with its
// types, the isolation, the home links and the profile data. Every name and value has its
// control and bidirectional characters as visible escapes; in a right-to-left language each is
// one left-to-right run inside the sentence.
QStringList launchSummaryLines(const LaunchSummary &summary, VantoLanguage language);
// Said when an archive brings profile data: programs read it when they start.
QString profileDataWarning(VantoLanguage language);

} // namespace CloneArchiveService
