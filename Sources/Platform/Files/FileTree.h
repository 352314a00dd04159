#pragma once

#include "Platform/Files/ByteProgress.h"
#include "Platform/Files/Files.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Walks over folder trees without ever following a symbolic link below the folder it starts
// from: links are measured as nothing, removed rather than entered, and never written
// through. The starting folder itself may be reached through a link.
//
// Several operations take a folder `root` and a path `relative` below it ("a/b"): `root` is
// opened as named, while each component of `relative` must be a real folder, so a link
// anywhere on that way makes the target unreachable.
namespace Platform::FileTree {

struct Stats {
    // Sum of the logical sizes of the regular files.
    quint64 bytes = 0;
    // Number of regular files; links, devices, sockets and pipes are not counted.
    qint64 files = 0;

    bool operator==(const Stats &) const = default;
};

// Sizes the regular files below the folder at any depth, hidden ones included. Never fails:
// a folder that cannot be listed counts as empty, an entry that cannot be examined is skipped.
Stats measure(const QString &root, const QString &relative = {});

using Platform::EntryKind;

// What is at `relative` below `root`, not following links. A link on the way reads as a link.
EntryKind entryKind(const QString &root, const QString &relative);

// Deletes everything inside the folder except the top-level entries named in `keep`; the
// folder itself stays. Links are removed, never entered. Throws FileError when the folder, or
// any folder below it, cannot be listed (what was deleted before stays deleted); an entry
// that cannot be deleted is skipped silently.
void removeContents(const QString &root, const QString &relative = {}, const QSet<QString> &keep = {});

// Removes whatever is at the path: a file, a link (never what it points at) or a folder with
// everything in it, links removed rather than entered. Nothing at the path is fine. Throws
// FileError when something is still there (an entry that could not be removed stays).
void remove(const QString &path);

enum class SymlinkPolicy {
    // Links are left out of the copy.
    skip,
    // Each link is made again in the copy with the same target text.
    recreate,
};

struct CopyOptions {
    SymlinkPolicy symlinks = SymlinkPolicy::skip;
    // Entries left out at every depth, by name.
    QSet<QString> excludedNames;
    // Told the bytes of regular files copied, of those the source held when the copy began.
    ByteProgress onBytes;
};

struct CopyResult {
    qint64 files = 0;
    // Links recreated, or left out under SymlinkPolicy::skip.
    qint64 symlinks = 0;
};

// Copies the folder tree `source` into `destination`, merging with what is there: a source
// file replaces a destination entry of the same name (file, link or folder), a source folder
// is merged into a destination folder of the same name and replaces a destination file or
// link of that name, and entries only in the destination stay. Nothing below `destination`
// is ever followed, so a link there is replaced, never written through. Regular files are
// cloned when the file system can share their blocks, else copied in the kernel; modes
// (without set-id bits) and modification times are kept, also for the folders the copy
// creates. Devices, sockets and pipes are skipped.
//
// Creates `destination` with its missing parents. Throws FileError at the first folder that
// cannot be created or listed and at the first file that cannot be copied; what was copied
// before stays.
CopyResult copy(const QString &source, const QString &destination, const CopyOptions &options = {});

// Moves one entry (a file, a link or a folder tree) to `destination`, where nothing may be:
// a rename that never replaces what is there and never follows a link. Across file systems
// the entry is copied (links made again as links) and then removed. Throws FileError when it
// stayed where it was; a half-made copy is removed. `onBytes` is told how far a folder's copy
// across file systems has come; a rename tells nothing.
void move(const QString &source, const QString &destination, const ByteProgress &onBytes = {});

// Moves the tree below the folder `source` into the folder `destination`, entry by entry,
// merging as copy() does: a file replaces whatever is at its name, a folder merges into a
// folder and replaces a file or link, entries only in the destination stay, and nothing below
// the destination is ever followed. Entries named in `excludedNames` stay behind at every
// depth; links in the source are left behind too. On one file system the data is renamed,
// so it is written once; across file systems each entry is copied, then removed. Throws
// FileError at the first entry that cannot be moved; what moved before stays moved. `onBytes`
// is told how far a move onto another file system has come, of the bytes the source's files
// hold; a rename tells nothing.
void moveInto(const QString &source, const QString &destination, const QSet<QString> &excludedNames = {},
              const ByteProgress &onBytes = {});

// The names of the entries directly in the folder that end in `suffix`, compared in the file
// system's own bytes, so a folder of many other entries costs little more than its listing.
// Nothing when the folder cannot be listed.
QStringList namesEndingWith(const QString &folder, QByteArrayView suffix);

// Whether each of many paths exists, as existsAt answers: a folder that holds several of them
// is listed once, and a path whose name its listing lacks, or whose folder is not there, is
// absent without a call of its own; every other path is asked as existsAt asks.
class Presence {
public:
    explicit Presence(const QStringList &paths);
    bool existsAt(const QString &path) const;

private:
    // A listed folder's names; none for a folder that is not there.
    QHash<QString, std::optional<QSet<QByteArray>>> m_listed;
};

// One entry met by walk(), its names in the file system's own bytes.
struct WalkEntry {
    // Below the starting folder, "/"-separated.
    QByteArray relativePath;
    // The full path: the starting folder as given, then the relative path.
    QByteArray path;
    FileStatus status;
};

// Visits every entry below the folder `root` (which may be reached through a link), a folder
// before what it holds, in the order the folders list them. Links are visited, never
// entered. Entries named in `excludedNames` are left out at every depth with all they hold;
// an entry that cannot be examined is skipped. Throws FileError when a folder cannot be
// opened or listed.
void walk(const QString &root, const QSet<QString> &excludedNames, const std::function<void(const WalkEntry &)> &visit);

} // namespace Platform::FileTree
