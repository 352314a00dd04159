#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The application bundle that stands for a desktop entry, so the engine, the launcher and the
// shortcuts work on the desktop's own applications as on bundles. It lives in the app support
// root (ParvelPaths::desktopEntryBundle) and holds an Info.plist from the entry, the entry's
// icon, and as its executable the exec helper, which runs the entry's program with the words
// of its Exec line (never through a shell).
namespace DesktopEntryBundle {

// The exec helper's file, beside the launcher.
inline constexpr const char *execHelperFileName = "parvel-entry-exec";
// What the helper reads: NUL-separated, first the index at which its own arguments go, then
// the program and its arguments.
inline constexpr const char *execFileName = "entry-exec";

// Makes the bundle of the entry, or makes it again when the entry or its program changed
// since; returns its path. Throws ParvelError::notAnApplicationBundle for an entry that cannot
// be read or cloned (its program missing, a Flatpak or Snap entry),
// ParvelError::launcherHelperMissing without the exec helper, Platform::FileError when a file
// cannot be written.
QString refresh(const QString &entryPath, const std::optional<QString> &launcherBinaryOverride = {});

// Removes every generated bundle in "Desktop Applications" that none of the clones runs, and
// that no running creation has claimed (WorkInProgress) for the clone it is making.
void removeUnused(const QList<CloneInstance> &clones);

// The Exec words with the entry's own field codes expanded (%i the icon, %c the name, %k the
// entry file, %% a percent sign, the deprecated ones dropped) and the file or URL code taken
// out; `insertAt` is where that code stood (the end when there was none), where the documents
// and the clone's arguments go.
QStringList expandExec(const QStringList &words, const QString &icon, const QString &name, const QString &entryPath,
                       qsizetype *insertAt);

} // namespace DesktopEntryBundle
