#pragma once

#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"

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

// Progress of a long run: the entry's number (from 1), the number of entries and its name.
using Progress = CloneBundleBuilder::StepCallback;

// Writes the archive at `archivePath`; an existing file there is replaced once the new
// archive is complete, while an existing folder is never touched (the export fails).
// Throws ParvelError, Platform::FileError or Json errors.
ExportResult exportClone(const CloneInstance &clone, const QString &archivePath, bool includeProfileData,
                         const Progress &onStep = {});

// Makes a new clone from the archive's manifest (new identifier, shortcut in
// `outputDirectory`, profile under `profilesRoot`) and fills its profile with the archive's
// "profile-data". Before anything is unpacked, an archive whose entries are absolute, climb
// out with "..", or are links or special files is refused; the archive is unpacked into a
// private staging folder that is always removed, and nothing is ever written through a link.
// Saves nothing and pins nothing; the shortcut never takes one of `reservedShortcutPaths`
// (those stored clones name). Unless `keepLoaderVariables`, the archive's loader variables
// (isLoaderVariable) are left out of the new clone and their names put in
// `droppedLoaderVariables` when given. A name one of `takenNames` holds (ignoring case) gets
// the next free number after it ("Mail 2"). Throws ParvelError, Platform::FileError, Json
// errors and the errors of clone creation.
CloneInstance importClone(const QString &archivePath, const QString &outputDirectory, const QString &profilesRoot,
                          const QString &runtimeRoot, const QString &thumbnailsRoot, bool registerWithLaunchServices,
                          bool addToDock, const std::optional<QString> &launcherBinaryOverride = {},
                          const Progress &onStep = {}, const QStringList &reservedShortcutPaths = {},
                          bool keepLoaderVariables = false, QStringList *droppedLoaderVariables = nullptr,
                          const QStringList &takenNames = {});

// `name`, or when `takenNames` holds it (ignoring case) the first of "name 2", "name 3" … it does not.
QString freeCloneName(const QString &name, const QStringList &takenNames);

// What a clone runs when it starts, for the user to see before an imported one first does.
struct LaunchSummary {
    // The source application's name and its bundle or desktop entry; a web app's host and address.
    QString application;
    QString source;
    // The program and the words its desktop entry gives it, as one shell line; empty for a web
    // app, which opens in a window of its own.
    QString program;
    // The clone's own launch arguments, as one shell line.
    QString arguments;
    // The names of the variables the clone sets, in order.
    QStringList environment;
};
LaunchSummary launchSummaryOf(const CloneInstance &clone);

} // namespace CloneArchiveService
