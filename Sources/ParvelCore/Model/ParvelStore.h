#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"
#include "ParvelCore/Model/ParvelSettings.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

// A save that could not create the folder or write the file; the message is the platform's.
class ParvelStoreError : public std::runtime_error {
public:
    explicit ParvelStoreError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// What a read of clones.json or groups.json could not take as it stands: the file as a whole,
// records that did not decode (left out), records whose id repeated an earlier one's or that
// had no usable id (read with a new id), clones read with options at their defaults, and files
// beside the store holding what earlier saves kept aside.
struct StoreReadReport {
    QString file;
    // Why the file as a whole could not be used; then no record was read.
    std::optional<QString> fileProblem;
    // One line per record left out, saying which and why.
    QStringList recordProblems;
    // One line per record read with a new id.
    QStringList renamedRecords;
    // One line per clone whose launch options or hot key did not all decode: it is read with
    // those at their defaults, and its file keeps what it holds until they are set again.
    QStringList defaultedOptions;
    // Beside the store: whole files kept as "<file>.corrupt-<time>" and records kept as
    // "<file>.set-aside-<time>" by earlier saves, with their full paths.
    QStringList keptFiles;

    bool isEmpty() const
    {
        return !fileProblem && recordProblems.isEmpty() && renamedRecords.isEmpty() && defaultedOptions.isEmpty() &&
               keptFiles.isEmpty();
    }
    // Sentences for a person, one per line, naming the files.
    QStringList messages(VantoLanguage language) const;
};

// What a store last read or wrote of a list file, with the version of the file it holds.
struct ParvelStoreListCache {
    virtual ~ParvelStoreListCache() = default;
};

template <class T>
struct StoreRead {
    QList<T> items;
    StoreReadReport report;
};

// clones.json, groups.json and settings.json in one root folder. Nothing is kept in memory:
// every load reads the file and every save replaces it whole, atomically. Each instance
// serialises its own loads and saves with one lock; between processes, every read-modify-write
// holds an advisory lock on "<file>.lock" beside the file from its read to its rename, so
// processes that save at the same time apply their changes one after the other and none is
// lost. Loads take no lock. What an instance last wrote of a list it keeps decoded, and uses
// instead of decoding the file again while the file is still that version (the same file, size
// and times): a save then costs its change, a read of the file's bytes and the write, not a
// decode of the whole list; after another writer's save, only the records whose bytes differ
// from what it wrote are decoded. A list it reads goes whole to the reader, to hold and change
// as its own without copying; of that version only the version and a hash of each record's
// bytes are kept, so that a read that hands back what the reader holds decodes only the
// records whose bytes changed, and the next save decodes it once. A save whose change leaves the list as it was read writes nothing, and
// keeps that version decoded as if it had written it.
class ParvelStore final {
public:
    // Touches nothing on disk.
    ParvelStore(QString rootDirectory, std::optional<QString> profilesDirectory = std::nullopt,
                std::optional<QString> runtimeDirectory = std::nullopt);
    ParvelStore(const ParvelStore &) = delete;
    ParvelStore &operator=(const ParvelStore &) = delete;

    const QString &rootDirectory() const { return m_rootDirectory; }
    const std::optional<QString> &profilesDirectoryOverride() const { return m_profilesDirectoryOverride; }
    const std::optional<QString> &runtimeDirectoryOverride() const { return m_runtimeDirectoryOverride; }

    // The override, else the profiles folder of the settings as stored now.
    QString profilesDirectory() const;
    QString thumbnailsDirectory() const;
    QString runtimeDirectory() const;

    // A missing, unreadable or undecodable file gives the empty list or the default settings,
    // and the file is left alone. In a list that decodes, a record whose own fields do not is
    // left out and the others read; a clone's launch option or hot key that does not decode is
    // read at its default (the file keeps its value). A clone or group whose id repeats an
    // earlier one's, or that has no usable id, is read with a new id made from its bytes (the
    // same at every read until a save stores it) and a clone, when it named the earlier one's
    // profile folder, with a profile folder of its own. More than 10,000 groups
    // or a group of more than 10,000 members do not decode. Something other than a regular
    // file under its cap in the file's place (a pipe, a device, a folder) is not read:
    // ParvelStoreError.
    QList<CloneInstance> loadClones() const;
    QList<CloneWorkspaceGroup> loadGroups() const;
    ParvelSettings loadSettings() const;
    // The same lists, with what the read could not take as it stands.
    // `held`: what the reader holds of the version of clones.json this store last read, as
    // it was read (none of it changed since). A record whose bytes are the same as in that
    // version is taken from it by its id, sharing its texts, instead of decoded again.
    StoreRead<CloneInstance> readClones(const QList<CloneInstance> &held = {}) const;
    // The clones with their own fields only (CloneInstance::fromJsonOwnFields): what a list
    // shows, read at a fraction of the cost; never for saving. It lists the clones a full read
    // gives, in their order and with their ids.
    StoreRead<CloneInstance> readCloneList() const;
    // Of those, the clones `mayWant` takes, asked of each record as it is stored, before it is
    // decoded: of a few among thousands only those few are decoded, and nothing is said of the
    // others (one that would not decode is not reported). Where an id repeats, or a record has
    // none usable (read with an id made from every record), every clone is given.
    StoreRead<CloneInstance> readCloneList(const std::function<bool(const Json::Reader &record)> &mayWant) const;
    StoreRead<CloneWorkspaceGroup> readGroups() const;

    // Applies `change` to the value as stored now (as a load reads it) and saves the result,
    // under the file's lock between processes; returns what was saved. A file that no longer
    // decodes is first moved aside as "<name>.corrupt-<UTC timestamp>" and the change applied
    // to the empty value; records a list left out are first written, byte for byte, to
    // "<name>.set-aside-<UTC timestamp>" as a JSON list, so replacing the file loses nothing
    // (standard error says so). A record the change leaves as it was read is written back as
    // its bytes; a changed one keeps the keys this version does not know. A change that writes
    // to none of the list (so Qt copies none of it) has nothing encoded and nothing written
    // when the file decoded whole: the file holds it already.
    // Temporary files that interrupted saves left are removed.
    // Throws ParvelStoreError, with nothing changed, when the folder, the lock file or the
    // store file cannot be used (one that exists but cannot be read is never replaced) or the
    // write fails. What `change` throws passes through, and nothing is saved.
    // For clones, also when the change gives a record a variable whose name is no variable name
    // (isVariableName) that its stored version did not hold: stored ones stay, new ones never come in;
    // the error says so in `language`.
    // `ownVersion`, when given, tells whether what was saved is what the change makes of the
    // version this store last read or wrote: no other writer changed the file since, or (after
    // this store's own save) none changed what this change gives.
    QList<CloneInstance> updateClones(const std::function<void(QList<CloneInstance> &)> &change, VantoLanguage language,
                                      bool *ownVersion = nullptr);
    QList<CloneWorkspaceGroup> updateGroups(const std::function<void(QList<CloneWorkspaceGroup> &)> &change,
                                            bool *ownVersion = nullptr);
    ParvelSettings updateSettings(const std::function<void(ParvelSettings &)> &change);
    // The same, replacing the whole value: for seeding a store (tests, tools), in English. The
    // programs never write a whole list they hold over the file; each applies only its own change.
    void saveClones(const QList<CloneInstance> &clones);
    void saveGroups(const QList<CloneWorkspaceGroup> &groups);
    void saveSettings(const ParvelSettings &settings);

    // Lets go of the lists kept decoded of the versions this store wrote: the next save decodes
    // the file once, and a read that hands back what its reader holds still decodes only what
    // changed. For a program gone idle, whose saves are over for now.
    void releaseKeptLists();
    // Whether it holds a list decoded of a version it wrote.
    bool keepsLists() const;

    // An exact identifier, else an exact name (any letter case), else the first clone whose
    // identifier begins with, or whose name contains, the query. A blank query finds nothing.
    // The clone found is read whole as a full read gives it; `notes` gets a line when some of
    // its options are read at their defaults.
    std::optional<CloneInstance> findClone(const QString &query, QStringList *notes = nullptr) const;

private:
    QString filePath(const QString &name) const;

    const QString m_rootDirectory;
    const std::optional<QString> m_profilesDirectoryOverride;
    const std::optional<QString> m_runtimeDirectoryOverride;
    mutable std::mutex m_lock;
    // Under m_lock.
    mutable std::unique_ptr<ParvelStoreListCache> m_clonesCache;
    mutable std::unique_ptr<ParvelStoreListCache> m_groupsCache;
};
