#pragma once

#include "ParvelCore/Model/ParvelStore.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What a creation, an import or an export is making and has not yet finished or recorded,
// what a delete or a rename is about to remove, and where a profile is moving: each path is
// named in a claim file together with the process (its identifier and start time, so a
// reused identifier is no owner). A run that is killed leaves its claims behind; the next run
// of a Parvel program finds those whose process is gone and removes what they name, unless a
// clone record names it by then, and puts an unrecorded move back. The store is the commit
// point: whatever it names stays. The work of a live process is never touched.
namespace WorkInProgress {

// "Work In Progress" in the Application Support root.
QString claimsFolder();

// Names `path` as being made by this process, for the clone when given. Written before the
// path is made (or at once after, where another run could have made it first). Never fails:
// a claim that cannot be written only leaves the path to be found by hand.
void claim(const QString &path, const std::optional<QUuid> &cloneID = std::nullopt);
// Names a folder this process is about to make, where another run or the user may have made
// it first: until `claim` names it made, a run that ends leaves it removed only while empty.
void claimEmptyFolder(const QString &path, const std::optional<QUuid> &cloneID = std::nullopt);
// Names the profile folder `to` that this process moves the clone's data into from `from`,
// before anything moves. An ended run's move whose record still names `from` is undone: the
// entries go back and `to` goes once empty. Its data is never removed. `release(to)` ends it.
void claimMove(const QString &from, const QString &to, const QUuid &cloneID);
// Several claims made at once, as claim and claimEmptyFolder would make them one by one: their
// files wait on the disk together rather than each in turn.
struct PathClaim {
    QString path;
    std::optional<QUuid> cloneID;
    bool emptyFolderOnly = false;
};
void claimAll(const QList<PathClaim> &claims);
// The path is finished or gone: its claim goes.
void release(const QString &path);
// Every claim this process made for the clone goes: its record is stored, or its paths removed.
void releaseClone(const QUuid &cloneID);
// Takes back what this process made for the clone and never recorded (its record could not be
// stored): the paths its claims name are removed as an ended run's would be, then the claims.
void removeClaimedByClone(const QUuid &cloneID);

// Whether a process that is still running has claimed the path.
bool isClaimedByLiveRun(const QString &path);

// Removes what the claims of ended processes name (links removed, never followed; a file's
// interrupted temporary copies "<name>.XXXXXX" with it), undoes their unrecorded moves, and
// drops those claims. A path that the store's bytes name (or hold something inside of, a
// shortcut's menu entry and icon with it), also in a record that does not decode or that a
// save set aside, or that belongs to a recorded clone, or that a live claim names, stays. A
// claim without a clone is how a removal is claimed: done by the next run once no record
// names the path (one that only a kept file beside the store names stays claimed). Returns the paths removed. The store is read only when there are claims;
// one that cannot be read leaves everything as it is.
QStringList removeAbandoned(const ParvelStore &store);

// An ended run's removal that only a file beside the store (what an earlier save kept as
// "clones.json.set-aside-*" or "clones.json.corrupt-*") holds back: its record may be the only
// copy of one, so the path stays, and its claim with it, until that file is removed (the next
// run then finishes the removal) or a record names the path again.
struct HeldRemoval {
    QString path;
    QString keptFile;
};
QList<HeldRemoval> removalsHeldByKeptFiles(const ParvelStore &store);

// Of the paths, those that the store's files name, or hold something inside of: a stored
// record, one that does not decode, or one a save kept beside the store (a clone set aside is
// still a clone). All of them when a store file cannot be read.
QStringList pathsNamedByStoreFiles(const ParvelStore &store, const QStringList &paths);

// A path this process makes and removes again however the scope ends (a link removed, never
// followed), claimed meanwhile so a killed run's is removed by the next one. What cannot be
// removed stays claimed, for the next run to try again.
class ClaimedPath {
public:
    explicit ClaimedPath(QString path);
    // One the caller claimed already (claimAll, without a clone), held from here on.
    struct AlreadyClaimed {};
    ClaimedPath(QString path, AlreadyClaimed);
    ~ClaimedPath();
    ClaimedPath(const ClaimedPath &) = delete;
    ClaimedPath &operator=(const ClaimedPath &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace WorkInProgress
