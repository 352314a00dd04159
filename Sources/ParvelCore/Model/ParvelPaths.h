#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The engine's fixed locations and the names it derives from user text. Pure: locations are
// computed afresh on each call from HOME, the XDG data home (the Application Support folder
// here) and the user id; nothing is created.
namespace ParvelPaths {

QString appSupportRoot();
QString clonesManifestPath();
QString groupsManifestPath();
QString settingsPath();
QString thumbnailsRoot();
// The application bundle that stands for a desktop entry (the entry's standardized path):
// "Desktop Applications/<id without .desktop>-<8 hex of the path's hash>.app" in the app
// support root, so entries of one id in different folders never share one.
QString desktopEntryBundle(const QString &entryPath);
// "Desktop Applications" in the app support root: the folder of those bundles.
QString desktopEntryBundlesFolder();
// Links to programs whose own path a menu entry's Exec line would have to quote; its own path
// holds no space while the data folder's does not.
QString entryProgramsFolder();
// The application bundle a clone's source names: the desktop entry's bundle for an entry,
// else the source path itself.
QString sourceApplicationBundle(const QString &sourceAppPath);
// Where earlier versions kept profile folders; still an allowed root for the profile eraser.
QString legacyAppSupportProfilesRoot();
QString profilesRoot();
QString defaultShortcutsDirectory();
// "/tmp/parvel-runtime-<uid>", shared by the studio, the command-line tool and every launcher.
QString runtimeRoot();

// Posted (by the runtime) with the clone's upper-case UUID text as object whenever a runtime
// record is written or removed.
inline constexpr const char *distributedRuntimeChangedNotification = "com.tavenmoor.parvel.runtimeChanged";
// Posted (by the command-line tool, with no object) after a command saved the clone list, so
// a running studio reloads its store files.
inline constexpr const char *distributedDataChangedNotification = "com.tavenmoor.suite.dataChanged.parvel";

// One file or folder name: trimmed, the ten unsafe characters / : \ ? % * | " < > and every
// control character or line separator made "-", double spaces halved, cut to 80 characters
// and to 223 bytes (whole characters, so the longest suffix the engine adds still fits the
// file system's 255); "Cloned App" when nothing, or nothing but dots, is left.
QString sanitizeFileName(const QString &name);
// Lower-case letters, marks and digits joined by single hyphens, cut to 40 characters;
// "clone" when nothing is left.
QString slugify(const QString &text);
// "<sanitized name>-<first 8 of the uuid>" inside root, or the whole lower-case uuid when
// the name is missing, blank or only dots.
QString profileDirectory(const QUuid &cloneID, const std::optional<QString> &name, const QString &root);
QString previewIconFile(const QUuid &cloneID, const QString &root);
QString runtimeFile(const QUuid &cloneID, const QString &root);
// "<lower-case uuid>.log" in the runtime folder: the start of a launched clone's standard error.
QString launchLogFile(const QUuid &cloneID, const QString &root);
// "<lower-case uuid>.failed" in the runtime folder: why a launcher could not start its clone.
QString launchFailureFile(const QUuid &cloneID, const QString &root);
// "<lower-case uuid>.bus" in the runtime folder: the clone's own session bus (its socket "bus"),
// private to the user, while the clone runs.
QString sessionBusFolder(const QUuid &cloneID, const QString &root);
// True inside the XDG data home, where programs keep their own data: a folder there is not
// the user's to choose.
bool isInsideProtectedAppSupport(const QString &path);
// Those folders, standardized, each ending in "/": read once for a look at many paths.
QStringList protectedAppSupportFolders();
// Whether the path, "~" expanded and standardized (no file system), lies inside one of the
// folders as protectedAppSupportFolders gives them.
bool isInsideAny(const QString &path, const QStringList &folders);
// The XDG data home as texts name it: "~/.local/share/", or its full path when it lies
// outside the home folder.
QString protectedAppSupportDisplayPath();

} // namespace ParvelPaths
