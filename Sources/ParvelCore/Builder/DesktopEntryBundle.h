#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "Platform/Desktop/DesktopApplications.h"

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
// What the helper reads, NUL-separated: the index at which the clone's own arguments go; the
// number of "NAME=value" variables it sets, then those; then the program and its arguments as
// ExpandedExec gives them. Started with "--parvel-entry-arguments=<n>" first, it takes the n
// words after it as the clone's arguments and the rest as documents, and fills the document
// codes as GLib does: one process per document for %f and %u, all of them for %F and %U.
inline constexpr const char *execFileName = "entry-exec";

// The entry a path or id names, read. Throws ParvelError::desktopEntryUnusable, with the
// reason, for one that is missing, cannot be read or cannot be cloned.
Platform::DesktopApplications::Application readUsable(const QString &entryPath);

// Makes the bundle of the entry, or makes it again when the entry or its program changed
// since; returns its path. Throws ParvelError::desktopEntryUnusable, with the reason, for an
// entry that cannot be read or cloned (missing, hidden, its program missing, a Flatpak or Snap
// entry, an Exec line a clone cannot run, a terminal program without a terminal),
// ParvelError::launcherHelperMissing without the exec helper, Platform::FileError when a file
// cannot be written.
QString refresh(const QString &entryPath, const std::optional<QString> &launcherBinaryOverride = {});

// Removes every generated bundle in "Desktop Applications" that none of the clones runs, and
// that no running creation has claimed (WorkInProgress) for the clone it is making.
void removeUnused(const QList<CloneInstance> &clones);

struct ExpandedExec {
    // The Exec words with the entry's own field codes filled in (%c the name, %k the entry
    // file, %i "--icon" and the icon as GLib gives them); a percent sign stays "%%" and the
    // document codes stay as written, for the helper to fill at each start.
    QStringList words;
    // The first word that takes documents (the end when none does): the clone's own
    // arguments go in before it.
    qsizetype insertAt = 0;
};

ExpandedExec expandExec(const QStringList &words, const QString &icon, const QString &name, const QString &entryPath);
// Exec words as a start without documents runs them: document codes left out (a word of them
// alone with it), "%%" a percent sign.
QStringList plainWords(const QStringList &words);

} // namespace DesktopEntryBundle
