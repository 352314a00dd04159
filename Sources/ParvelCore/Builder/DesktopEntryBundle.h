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
// What the helper reads, NUL-separated: the index at which its own arguments go; the number
// of "NAME=value" variables it sets, then those; the text before and the text after a
// document in a word that held the file or URL code with more (both empty when the code
// stood alone, and the helper's arguments go in as they are); then the program and its
// arguments.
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
    QStringList words;
    // Where the file or URL code stood (the end when there was none): the documents and the
    // clone's arguments go there.
    qsizetype insertAt = 0;
    // The rest of the word that held the code with more (--file=%f): each document goes in
    // between, one word per document.
    QString documentPrefix;
    QString documentSuffix;
};

// The Exec words with the entry's own field codes expanded (%i the icon, %c the name, %k the
// entry file, %% a percent sign, the deprecated ones dropped) and the file or URL code taken
// out.
ExpandedExec expandExec(const QStringList &words, const QString &icon, const QString &name, const QString &entryPath);

} // namespace DesktopEntryBundle
