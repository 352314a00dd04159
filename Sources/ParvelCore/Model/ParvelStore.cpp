#include "ParvelCore/Model/ParvelStore.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/HeapTuning.h"
#include "Platform/Formats/JsonElements.h"
#include "Platform/Processes/BackgroundThreads.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString clonesFile = u"clones.json"_s;
const QString groupsFile = u"groups.json"_s;
const QString settingsFile = u"settings.json"_s;

// Far above any real store (a clone as the programs write it takes about 3 KB, so this holds
// some 80,000), and a bound on what one read costs in memory.
constexpr qint64 storeFileLimit = 256 * 1024 * 1024;
// A save takes milliseconds; a temporary file this old was left by one that was killed.
constexpr std::chrono::seconds staleTemporaryAge{60};

// Groups are made one at a time by hand and list clones: far more of either is not a file
// the studio wrote, and would only cost memory and time to show.
constexpr qsizetype groupLimit = 10'000;
constexpr qsizetype groupMemberLimit = 10'000;

const QString setAsideTag = u".set-aside-"_s;
const QString corruptTag = u".corrupt-"_s;

// A list file as read: the records that decoded, each with the bytes it was read from, and
// the bytes of those that did not.
template <class T>
struct StoredList {
    QList<T> items;
    // As each item was read, before a new id; and the bytes it came from (empty for a
    // document Qt's parser read).
    QList<T> originals;
    QList<QByteArrayView> sources;
    QList<qsizetype> renamed;
    QList<QByteArray> setAside;
    StoreReadReport report;
};

// What went wrong, after the record's name and id where it has them as text, so a person can
// tell which record it was.
QString recordProblem(const Json::Value &record, const QString &problem)
{
    const Json::Value name = record.member(u"name");
    const Json::Value id = record.member(u"id");
    QStringList said;
    if (name.isString())
        said.append(u'"' + name.toString() + u'"');
    if (id.isString())
        said.append(id.toString());
    return said.isEmpty() ? problem : said.join(u' ') + u" ("_s + problem + u')';
}

// One record decoded into `list`: one that fails is set aside with its bytes (or, read by
// Qt's parser, written anew) and named in the report. A decode that takes a list of the
// options it had to leave at their defaults has them named in the report too.
template <class T, class Decode>
void decodeRecord(StoredList<T> &list, const Json::Value &element, QByteArrayView source, Decode decode,
                  const QString &fileName, qsizetype i)
{
    try {
        const Json::Reader reader = Json::Reader::of(element, fileName, i);
        if constexpr (std::is_invocable_v<Decode, const Json::Reader &, QStringList &>) {
            QStringList defaulted;
            list.items.append(decode(reader, defaulted));
            if (!defaulted.isEmpty())
                list.report.defaultedOptions.append(recordProblem(element, defaulted.join(u"; "_s)));
        } else {
            list.items.append(decode(reader));
        }
        list.sources.append(source);
    } catch (const Json::DecodeError &error) {
        list.setAside.append(source.isEmpty() ? Json::encodePretty(element.toJsonValue(), 1) : source.toByteArray());
        list.report.recordProblems.append(recordProblem(element, error.message()));
    }
}

template <class T>
void setAsideUnparsed(StoredList<T> &list, QByteArrayView source, const Json::DecodeError &error,
                      const QString &fileName, qsizetype i)
{
    list.setAside.append(source.toByteArray());
    list.report.recordProblems.append(error.message().prepend(u"%1[%2]: "_s.arg(fileName).arg(i)));
}

template <class T>
void reserveRecords(StoredList<T> &list, qsizetype count)
{
    list.items.reserve(count);
    list.sources.reserve(count);
    Platform::adviseHugePages(list.items.data(), size_t(list.items.capacity()) * sizeof(T));
}

size_t recordHash(QByteArrayView bytes)
{
    return qHash(bytes, QHashSeed::globalSeed());
}

// Records a store or its reader holds decoded, found by the bytes they were written as: one
// that another writer left byte for byte as it was is taken again instead of decoded.
template <class T>
struct KnownRecords {
    // By the hash of its bytes: the length of its bytes and the record.
    QHash<size_t, std::pair<qsizetype, const T *>> byBytes;

    bool isEmpty() const { return byBytes.isEmpty(); }
    const T *find(QByteArrayView source) const
    {
        const auto it = byBytes.constFind(recordHash(source));
        return it != byBytes.cend() && it->first == source.size() ? it->second : nullptr;
    }
};

// Lists this long are decoded in parts side by side: records decode apart from each other, and
// a store of thousands is read at every start of the studio and before every save.
constexpr qsizetype recordsPerPart = 1'000;
constexpr qsizetype maximumParts = 4;

// The threads the parts of long lists are decoded on, made once and kept for as long as the
// program runs: a thread made for each read maps a stack and a heap of its own and unmaps them
// again, and those calls make the studio's window wait. A pool of its own, never the global
// one, on which the studio's saves themselves run.
QThreadPool &decodingThreads()
{
    struct DecodingThreads : QThreadPool {
        DecodingThreads()
        {
            setMaxThreadCount(int(maximumParts - 1));
            setExpiryTimeout(-1);
        }
    };
    static DecodingThreads threads;
    return threads;
}

// A part of a long list beside the reader's own, decoded by the first thread to take it: a
// pooled one, or the reader once its own part is done.
struct OfferedPart {
    std::atomic_flag taken;
    std::packaged_task<void()> decode;

    bool take() { return !taken.test_and_set(); }
};

// The elements found by the split, each parsed and decoded on its own; a long list in a few
// parts side by side, taken together in order.
template <class T, class Decode>
StoredList<T> decodeElements(const QList<QByteArrayView> &elements, Decode decode, const QString &fileName,
                             const KnownRecords<T> *known)
{
    const auto decodePart = [&](StoredList<T> &part, qsizetype from, qsizetype to) {
        const Json::SharedTexts sharing; // each part's thread its own
        reserveRecords(part, to - from);
        for (qsizetype i = from; i < to; ++i) {
            const QByteArrayView source = elements.at(i);
            if (const T *record = known ? known->find(source) : nullptr) {
                part.items.append(*record);
                part.sources.append(source);
                continue;
            }
            try {
                const Json::Document record = Json::Document::parse(QByteArray::fromRawData(source.data(), source.size()));
                decodeRecord(part, record.root(), source, decode, fileName, i);
            } catch (const Json::DecodeError &error) {
                setAsideUnparsed(part, source, error, fileName, i);
            }
        }
    };
    const qsizetype count = elements.size();
    const qsizetype cores = std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, maximumParts);
    const qsizetype parts = std::clamp<qsizetype>(count / recordsPerPart, 1, cores);
    StoredList<T> list;
    if (parts == 1) {
        decodePart(list, 0, count);
        return list;
    }
    std::vector<StoredList<T>> read(static_cast<size_t>(parts));
    {
        std::vector<std::pair<std::shared_ptr<OfferedPart>, std::future<void>>> offered;
        // Also when this thread's own part throws: a part a pooled thread took reads `elements`
        // and fills `read`, and is waited for; one none took is never decoded.
        const auto waitForPooled = qScopeGuard([&offered] {
            for (auto &[part, done] : offered)
                if (done.valid() && !part->take())
                    done.wait();
        });
        for (qsizetype p = 1; p < parts; ++p) {
            auto part = std::make_shared<OfferedPart>();
            part->decode = std::packaged_task<void()>([&, p] { decodePart(read[size_t(p)], count * p / parts, count * (p + 1) / parts); });
            offered.emplace_back(part, part->decode.get_future());
            // With no thread free (another store is decoding) or none to be started, no pooled
            // thread takes it: this one does, below.
            decodingThreads().tryStart([part] {
                Platform::yieldToInteractiveThreads();
                if (part->take())
                    part->decode();
            });
        }
        decodePart(read[0], 0, count / parts);
        for (auto &[part, done] : offered) {
            if (part->take())
                part->decode();
            done.get();
        }
    }
    reserveRecords(list, count);
    for (StoredList<T> &part : read) {
        list.items.append(std::move(part.items));
        list.sources.append(std::move(part.sources));
        list.setAside.append(std::move(part.setAside));
        list.report.recordProblems.append(std::move(part.report.recordProblems));
        list.report.defaultedOptions.append(std::move(part.report.defaultedOptions));
    }
    return list;
}

// Each element decoded on its own: one that fails is set aside with its bytes, and the others
// still read. Only a file that is no list at all fails as a whole. The sources point into
// `bytes`. With `plainMembersOnly`, what is inside a record's nested objects and lists is not
// read at all (for a decode that reads none of it): it is stepped over in the same pass that
// finds the records, one record at a time, so what the reader holds besides the file is one
// record's nodes. Records `known` holds are taken from it when their bytes are the same.
// With `mayWant` (and plainMembersOnly), only the records it takes are decoded: the others'
// ids are only read, and when one repeats or is not usable every record is read after all.
using RecordFilter = std::function<bool(const Json::Reader &record)>;

template <class T, class Decode>
StoredList<T> decodeList(const QByteArray &bytes, Decode decode, const QString &fileName, qsizetype limit,
                         bool plainMembersOnly = false, const KnownRecords<T> *known = nullptr,
                         const RecordFilter *mayWant = nullptr)
{
    // Records repeat their application's name and path, their options' texts and more: a full
    // read is held for as long as the studio runs. What a list shows lives for one command.
    std::optional<Json::SharedTexts> sharing;
    if (!plainMembersOnly)
        sharing.emplace();
    StoredList<T> list;
    const auto tooMany = [&](qsizetype count) {
        if (count > limit)
            throw Json::DecodeError(u"%1: more than %2 records"_s.arg(fileName).arg(limit));
    };
    if (plainMembersOnly) {
        // Room for records of a kilobyte or more, as the programs write them, is set aside
        // before their number is known: what stays unused is never touched, so it costs nothing.
        if (!mayWant)
            reserveRecords(list, std::min(bytes.size() / 1024 + 1, limit));
        qsizetype i = 0;
        QSet<QUuid> ids;
        bool idsRepeat = false;
        const auto wanted = [&](const Json::Value &record) {
            try {
                const Json::Reader reader = Json::Reader::of(record, fileName, i);
                const QUuid id = reader.uuid(u"id");
                idsRepeat = idsRepeat || id.isNull() || ids.contains(id);
                ids.insert(id);
                return (*mayWant)(reader);
            } catch (const Json::DecodeError &) {
                // Its id, if any, is made from it: every record is read.
                idsRepeat = true;
                return true;
            }
        };
        const std::optional<qsizetype> count = Json::Document::forEachPlainElement(
            bytes, limit,
            [&](QByteArrayView source, const Json::Document *element, const Json::DecodeError *error) {
                if (!element)
                    setAsideUnparsed(list, source, *error, fileName, i);
                else if (!mayWant || wanted(element->root()))
                    decodeRecord(list, element->root(), source, decode, fileName, i);
                ++i;
            });
        if (count && idsRepeat)
            return decodeList<T>(bytes, decode, fileName, limit, plainMembersOnly);
        if (count) {
            tooMany(*count);
            list.originals = list.items;
            return list;
        }
        list = {};
    } else if (const std::optional<QList<QByteArrayView>> elements = Json::arrayElements(bytes, limit)) {
        tooMany(elements->size());
        list = decodeElements<T>(*elements, decode, fileName, known);
        list.originals = list.items;
        return list;
    }
    // What the in-place reader does not take is read whole by Qt's parser, as before.
    const Json::Document document = Json::Document::parse(bytes);
    const Json::Value root = document.root();
    if (!root.isArray())
        throw Json::DecodeError(u"%1: expected a list"_s.arg(fileName));
    const QList<Json::Value> values = root.elements();
    tooMany(values.size());
    reserveRecords(list, values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        decodeRecord(list, values.at(i), QByteArrayView(), decode, fileName, i);
    list.originals = list.items;
    return list;
}

// Two records with one id would be one to every operation, and what is done to one would be
// done to both; a record without a usable id (none, null, the nil id) would have none to be
// found by. Such a record gets an id made from its bytes, so every read gives the same one
// until a save stores it. `adapt` fits the renamed record (a clone's profile folder) and says
// what else it changed.
template <class T, class Adapt>
void renameRepeatedIds(StoredList<T> &list, Adapt adapt)
{
    QSet<QUuid> taken;
    taken.reserve(list.items.size());
    for (const T &item : std::as_const(list.items))
        taken.insert(item.id);
    QSet<QUuid> claimed;
    claimed.reserve(list.items.size());
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        // Asked through a constant first: the list shares its records with `originals`, and
        // only a record that is renamed is to be copied.
        if (const QUuid &id = std::as_const(list.items).at(i).id; !id.isNull() && !claimed.contains(id)) {
            claimed.insert(id);
            continue;
        }
        T &item = list.items[i];
        const QUuid repeated = item.id;
        // Read by Qt's parser the record has no bytes of its own: its place stands for them.
        QByteArray seed = list.sources.at(i).isEmpty() ? QByteArray::number(i) : list.sources.at(i).toByteArray();
        do {
            seed += Json::formatUuid(repeated).toLatin1();
            item.id = QUuid::createUuidV5(repeated, seed);
        } while (taken.contains(item.id));
        taken.insert(item.id);
        claimed.insert(item.id);
        const QString note = adapt(item);
        list.renamed.append(i);
        list.report.renamedRecords.append(
            repeated.isNull() ? u"\"%1\" has no usable id and is read as %2%3"_s.arg(item.name, Json::formatUuid(item.id), note)
                              : u"\"%1\" repeated the id %2 and is read as %3%4"_s.arg(
                                    item.name, Json::formatUuid(repeated), Json::formatUuid(item.id), note));
    }
}

// A renamed clone that named another's profile folder gets one of its own.
void renameRepeatedCloneIds(StoredList<CloneInstance> &list)
{
    QHash<QString, qsizetype> profileUsers;
    for (const CloneInstance &clone : std::as_const(list.items))
        ++profileUsers[clone.profileDirectoryPath];
    renameRepeatedIds(list, [&profileUsers](CloneInstance &clone) {
        if (clone.profileDirectoryPath.isEmpty() || profileUsers.value(clone.profileDirectoryPath) < 2)
            return QString();
        const QString folder = QFileInfo(clone.profileDirectoryPath).path();
        clone.profileDirectoryPath = ParvelPaths::profileDirectory(clone.id, clone.name, folder);
        return u" with the profile folder %1"_s.arg(clone.profileDirectoryPath);
    });
}

// Twice the largest store anyone is known to keep; a file with more was not written by
// Parvel, and reading it would only cost memory.
constexpr qsizetype cloneLimit = 100'000;

// A clone's own fields, or the whole record with the options that do not decode at their
// defaults: both read the same records, so what a list shows can be used.
template <class Decode>
StoredList<CloneInstance> decodeClones(const QByteArray &bytes, Decode decode, bool plainMembersOnly,
                                       const KnownRecords<CloneInstance> *known = nullptr,
                                       const RecordFilter *mayWant = nullptr)
{
    StoredList<CloneInstance> list =
        decodeList<CloneInstance>(bytes, decode, clonesFile, cloneLimit, plainMembersOnly, known, mayWant);
    renameRepeatedCloneIds(list);
    return list;
}

StoredList<CloneInstance> decodeWholeClones(const QByteArray &bytes, const KnownRecords<CloneInstance> *known = nullptr)
{
    return decodeClones(bytes, CloneInstance::fromJsonDefaultingOptions, false, known);
}

// A clone's own fields are all plain values.
StoredList<CloneInstance> decodeCloneList(const QByteArray &bytes, const KnownRecords<CloneInstance> * = nullptr)
{
    return decodeClones(bytes, CloneInstance::fromJsonOwnFields, true);
}

StoredList<CloneWorkspaceGroup> decodeGroups(const QByteArray &bytes, const KnownRecords<CloneWorkspaceGroup> *known = nullptr)
{
    StoredList<CloneWorkspaceGroup> list =
        decodeList<CloneWorkspaceGroup>(bytes, CloneWorkspaceGroup::fromJson, groupsFile, groupLimit, false, known);
    for (qsizetype i = 0; i < list.items.size(); ++i)
        if (list.items.at(i).cloneIDs.size() > groupMemberLimit)
            throw Json::DecodeError(u"%1[%2]: more than %3 members"_s.arg(groupsFile).arg(i).arg(groupMemberLimit));
    renameRepeatedIds(list, [](const CloneWorkspaceGroup &) { return QString(); });
    return list;
}

ParvelSettings decodeSettings(const Json::Value &value)
{
    return ParvelSettings::fromJson(Json::Reader::of(value, settingsFile));
}

// A record changed by a save keeps the keys it had that this version does not write: the
// keys whose value the change made differ are set (or removed, when no longer written) in
// what the file held.
template <class T>
QByteArray mergedRecord(const T &original, QByteArrayView source, const T &saved)
{
    const QJsonObject before = original.toJson();
    const QJsonObject after = saved.toJson();
    QJsonObject object = source.isEmpty() ? after : Json::parse(source.toByteArray()).toObject();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            object.insert(it.key(), it.value());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            object.remove(it.key());
    return Json::encodePretty(object, 1);
}

// Where a saved record's bytes are in the file written, and whether they are the bytes it was
// read from.
struct WrittenRecord {
    qsizetype from = 0;
    qsizetype to = 0;
    bool asRead = false;
};

// The list as encodePretty writes it, with each record the save left as it was read written
// back as its bytes; `written`, when given, gets where each record went.
template <class T>
QByteArray encodeList(const QList<T> &items, const StoredList<T> &stored, QList<WrittenRecord> *written = nullptr)
{
    // Ids are made unique when read; one a change repeats is written afresh, never over
    // another's bytes.
    constexpr qsizetype repeated = -2;
    QHash<QUuid, qsizetype> byId;
    byId.reserve(stored.items.size());
    for (qsizetype i = 0; i < stored.items.size(); ++i) {
        const auto it = byId.find(stored.items.at(i).id);
        if (it == byId.end())
            byId.insert(stored.items.at(i).id, i);
        else
            *it = repeated;
    }
    if (items.isEmpty())
        return "[]";
    QByteArray out = "[";
    // Grown once: a list of thousands is tens of megabytes.
    qsizetype expected = 16 + 4 * items.size();
    for (const QByteArrayView source : stored.sources)
        expected += source.size();
    out.reserve(expected + expected / 8);
    Platform::adviseHugePages(out.data(), size_t(out.capacity()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        out += i == 0 ? "\n  " : ",\n  ";
        const T &item = items.at(i);
        const qsizetype at = byId.value(item.id, -1);
        const qsizetype from = out.size();
        bool asRead = false;
        if (at < 0) { // new, or its id repeated
            out += Json::encodePretty(item.toJson(), 1);
        } else if (item == stored.items.at(at) && !stored.sources.at(at).isEmpty() && !stored.renamed.contains(at)) {
            out += stored.sources.at(at);
            asRead = true;
        } else {
            out += mergedRecord(stored.originals.at(at), stored.sources.at(at), item);
        }
        if (written)
            written->append({from, out.size(), asRead});
    }
    out += "\n]";
    return out;
}

// The file's bytes, or nothing when it is missing. Anything but a regular file under the cap
// is refused. A file that cannot be read is nothing to a load, but an error to an update,
// which must never replace what it could not read.
std::optional<QByteArray> readStoreFile(const QString &path, bool forUpdate)
{
    try {
        return Platform::readRegularFile(path, storeFileLimit);
    } catch (const Platform::FileError &error) {
        const bool refused = error.errorNumber() == 0;
        if (error.isMissing() || (!refused && !forUpdate))
            return std::nullopt;
        throw ParvelStoreError(QString::fromUtf8(error.what()));
    }
}

QStringList keptFilesBeside(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    QStringList kept;
    for (const QString &entry :
         QDir(info.path()).entryList({name + corruptTag + u'*', name + setAsideTag + u'*'}, QDir::Files, QDir::Name))
        kept.append(info.dir().filePath(entry));
    return kept;
}

// A list file as a store last read or wrote it, and the version of the file it is. Of a version
// it only read, the hash, length and id of each record's bytes: the reader took the list whole,
// to hold and change as its own, and a later read finds in the reader's hands the records whose
// bytes are still the same. Of one it wrote, the list decoded, and where each record's bytes lie
// in the file (not the bytes: tens of megabytes for thousands of clones), read again by the next
// save, with a hash of each so that another writer's version is decoded only where it differs.
template <class T>
struct CachedList final : ParvelStoreListCache {
    Platform::FileStatus version;
    // Without its sources; none for a version only read.
    std::optional<StoredList<T>> list;
    // Offset and length of each record's source in the file; empty for one that has none.
    QList<std::pair<qsizetype, qsizetype>> spans;
    // The hash of the bytes and the place of each record to be found again by its bytes.
    QList<std::pair<size_t, qsizetype>> findable;
    // Of a version only read: each record to be found again by its bytes, by its id.
    struct ReadRecord {
        size_t hash = 0;
        qsizetype length = 0;
        QUuid id;
    };
    QList<ReadRecord> readRecords;

    // Takes the list; its sources point into `bytes`. `findable` tells which records may be
    // taken again for the same bytes in another version.
    void keep(StoredList<T> &&stored, const QByteArray &bytes, const std::function<bool(qsizetype)> &isFindable)
    {
        spans.reserve(stored.sources.size());
        for (qsizetype i = 0; i < stored.sources.size(); ++i) {
            const QByteArrayView source = stored.sources.at(i);
            if (source.isEmpty()) {
                spans.append({0, 0});
                continue;
            }
            spans.append({source.data() - bytes.data(), source.size()});
            if (isFindable(i))
                findable.append({recordHash(source), i});
        }
        list = std::move(stored);
        list->sources = {};
    }
    // The records of a version read, handed to its reader: only how to find them is kept.
    void rememberRead(const QList<T> &items, const QList<QByteArrayView> &sources, const std::function<bool(qsizetype)> &isFindable)
    {
        readRecords.reserve(sources.size());
        for (qsizetype i = 0; i < sources.size(); ++i)
            if (!sources.at(i).isEmpty() && isFindable(i))
                readRecords.append({recordHash(sources.at(i)), sources.at(i).size(), items.at(i).id});
    }
    // The list kept of a version written, handed to a reader of that version, or let go of:
    // what finds its records again is kept either way.
    QList<T> handOver()
    {
        readRecords.reserve(findable.size());
        for (const auto &[hash, i] : std::as_const(findable))
            readRecords.append({hash, spans.at(i).second, list->items.at(i).id});
        QList<T> items = std::move(list->items);
        list.reset();
        spans = {};
        findable = {};
        return items;
    }
    // The list with its sources pointing into `bytes`, the file's bytes of this version; what
    // is left is the version alone.
    StoredList<T> take(const QByteArray &bytes)
    {
        StoredList<T> stored = std::move(*list);
        list.reset();
        stored.sources.reserve(spans.size());
        for (const auto &[from, size] : std::as_const(spans))
            stored.sources.append(size == 0 ? QByteArrayView() : QByteArrayView(bytes).sliced(from, size));
        spans = {};
        findable = {};
        return stored;
    }
    // The records of this version, by their bytes: its own list, or of a version only read, the
    // reader's records of the same ids in `held` (what it holds of that version).
    KnownRecords<T> known(const QList<T> *held) const
    {
        KnownRecords<T> records;
        if (list) {
            records.byBytes.reserve(findable.size());
            for (const auto &[hash, i] : findable)
                records.byBytes.insert(hash, {spans.at(i).second, &list->items.at(i)});
            return records;
        }
        if (!held || held->isEmpty() || readRecords.isEmpty())
            return records;
        QHash<QUuid, const T *> byId;
        byId.reserve(held->size());
        for (const T &record : *held)
            byId.insert(record.id, &record);
        records.byBytes.reserve(readRecords.size());
        for (const ReadRecord &read : readRecords)
            if (const T *record = byId.value(read.id))
                records.byBytes.insert(read.hash, {read.length, record});
        return records;
    }
};

bool sameVersion(const Platform::FileStatus &a, const Platform::FileStatus &b)
{
    return a.kind == b.kind && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNanoseconds == b.modifiedNanoseconds && a.changedNanoseconds == b.changedNanoseconds;
}

// The cached list when the file at `path` is still the version it was taken from.
template <class T>
CachedList<T> *cachedVersion(const std::unique_ptr<ParvelStoreListCache> &cache, const QString &path)
{
    auto *kept = dynamic_cast<CachedList<T> *>(cache.get());
    if (!kept)
        return nullptr;
    const std::optional<Platform::FileStatus> now = Platform::fileStatus(path);
    return now && sameVersion(*now, kept->version) ? kept : nullptr;
}

// What a save wrote, as a read of it would give it: the records written as they were read
// are the records read, the others are decoded from what was written (and the list shared
// with `items` where that gives them as they are). Nothing when a read would give something
// else (a record that does not decode, an id that repeats). Records written as read are found
// again by their bytes only when `asReadFindable`: a read that left options at their defaults
// says so, which a record taken again would not.
template <class T>
std::unique_ptr<CachedList<T>> cacheOfWritten(const QByteArray &out, const QList<T> &items, const QList<WrittenRecord> &written,
                                              const QString &fileName, bool asReadFindable)
{
    StoredList<T> list;
    list.items = items;
    list.sources.reserve(items.size());
    QSet<QUuid> ids;
    ids.reserve(items.size());
    try {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QByteArrayView source = QByteArrayView(out).sliced(written.at(i).from, written.at(i).to - written.at(i).from);
            if (!written.at(i).asRead) {
                const Json::Document record = Json::Document::parse(QByteArray::fromRawData(source.data(), source.size()));
                T read = T::fromJson(Json::Reader::of(record.root(), fileName, i));
                if (!(read == items.at(i)))
                    list.items[i] = std::move(read);
            }
            list.sources.append(source);
            ids.insert(std::as_const(list.items).at(i).id);
        }
    } catch (const Json::DecodeError &) {
        return nullptr;
    }
    if (ids.size() != items.size())
        return nullptr;
    list.originals = list.items;
    auto cache = std::make_unique<CachedList<T>>();
    cache->keep(std::move(list), out, [&](qsizetype i) { return asReadFindable || !written.at(i).asRead; });
    return cache;
}

// The version a save read and left as it was, as a read gives it, its sources pointing into
// `bytes`. A renamed record is never found again by its bytes: in another version they may
// stand for a record with its own id.
template <class T>
std::unique_ptr<CachedList<T>> cacheOfRead(StoredList<T> &&stored, const QByteArray &bytes, bool readCleanly)
{
    const QList<qsizetype> renamed = stored.renamed;
    auto cache = std::make_unique<CachedList<T>>();
    cache->keep(std::move(stored), bytes, [&](qsizetype i) { return readCleanly && !renamed.contains(i); });
    return cache;
}

template <class T>
void keepCache(std::unique_ptr<ParvelStoreListCache> &cache, std::unique_ptr<CachedList<T>> fresh, const QString &path)
{
    cache.reset();
    if (!fresh)
        return;
    const std::optional<Platform::FileStatus> version = Platform::fileStatus(path);
    if (!version)
        return;
    fresh->version = *version;
    cache = std::move(fresh);
}

// Read as a whole list. With `cache`, a version this store wrote and holds is handed over
// instead of decoded while the file is still that one, and the version read is kept when the
// file stayed one version while it was read; the list is the reader's alone either way. A
// record whose bytes are as in the version this store last wrote is taken from what it kept
// of it, or as in the version it last read, from `held`, by its id.
template <class T, class Decode>
StoreRead<T> readList(const QString &path, Decode decode, std::unique_ptr<ParvelStoreListCache> *cache = nullptr,
                      const QList<T> *held = nullptr)
{
    StoreRead<T> read;
    read.report.file = path;
    if (CachedList<T> *kept = cache ? cachedVersion<T>(*cache, path) : nullptr; kept && kept->list) {
        read.report = kept->list->report;
        read.items = kept->handOver();
        read.report.file = path;
        read.report.keptFiles = keptFilesBeside(path);
        return read;
    }
    const std::optional<Platform::FileStatus> before = Platform::fileStatus(path);
    if (const std::optional<QByteArray> bytes = readStoreFile(path, false)) {
        try {
            const auto *last = cache ? dynamic_cast<const CachedList<T> *>(cache->get()) : nullptr;
            const KnownRecords<T> known = last ? last->known(held) : KnownRecords<T>();
            StoredList<T> list = decode(*bytes, known.isEmpty() ? nullptr : &known);
            list.originals = {};
            const std::optional<Platform::FileStatus> after = Platform::fileStatus(path);
            if (cache && before && after && sameVersion(*before, *after)) {
                auto fresh = std::make_unique<CachedList<T>>();
                fresh->version = *after;
                const bool readCleanly = list.report.defaultedOptions.isEmpty();
                const QSet<qsizetype> renamed(list.renamed.cbegin(), list.renamed.cend());
                fresh->rememberRead(list.items, list.sources, [&](qsizetype i) { return readCleanly && !renamed.contains(i); });
                *cache = std::move(fresh);
            } else if (cache && last && !last->list) {
                // What the reader holds now is of no version known: none is found in its hands.
                cache->reset();
            }
            read.items = std::move(list.items);
            read.report = std::move(list.report);
            read.report.file = path;
        } catch (const Json::DecodeError &error) {
            read.report.fileProblem = error.message();
        }
    }
    read.report.keptFiles = keptFilesBeside(path);
    return read;
}

ParvelSettings loadSettingsFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readStoreFile(path, false);
    if (!bytes)
        return ParvelSettings();
    try {
        const Json::Document document = Json::Document::parse(*bytes);
        return decodeSettings(document.root());
    } catch (const Json::DecodeError &) {
        return ParvelSettings();
    }
}

// A file beside `path` named with the tag and the time, not yet taken.
QString freeNameBeside(const QString &path, const QString &tag)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString target = path + tag + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + tag + stamp + u"-%1"_s.arg(n);
    return target;
}

void writeSetAside(const QString &path, const QList<QByteArray> &records, const QStringList &problems)
{
    const QString target = freeNameBeside(path, setAsideTag);
    QByteArray bytes = "[";
    for (qsizetype i = 0; i < records.size(); ++i)
        bytes += (i == 0 ? "\n  " : ",\n  ") + records.at(i);
    bytes += "\n]\n";
    try {
        Platform::writeFileAtomically(target, bytes, Platform::Access::ownerOnly);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(u"Could not set aside the records of %1 that could not be read: %2"_s.arg(path, error.reason()));
    }
    const QString count = records.size() == 1 ? u"1 record"_s : QString::number(records.size()) + u" records"_s;
    std::fprintf(stderr, "%s of %s could not be read (%s); kept in %s.\n", qUtf8Printable(count), qUtf8Printable(path),
                 qUtf8Printable(problems.join(u"; "_s)), qUtf8Printable(target));
}

// Keeps a file that no longer decodes before it is replaced: it would load as empty.
void keepUndecodableFile(const QString &path, const QString &problem)
{
    QString kept;
    try {
        kept = Platform::moveAsideCorrupt(path);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(u"Could not move the unreadable file %1 aside: %2"_s.arg(path, error.reason()));
    }
    std::fprintf(stderr, "%s could not be used (%s); it was kept as %s and a new one started.\n", qUtf8Printable(path),
                 qUtf8Printable(problem), qUtf8Printable(kept));
}

// The folder and the lock of one read-modify-write, held between processes by the lock file
// beside the store file.
void lockForUpdate(std::optional<Platform::FileLock> &lock, const QString &root, const QString &path)
{
    try {
        Platform::createFolders(root, Platform::Access::ownerOnly);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(u"Could not create the folder %1"_s.arg(QString::fromUtf8(error.what())));
    }
    try {
        lock.emplace(path + u".lock"_s);
        Platform::removeStaleTemporaryFiles(path, staleTemporaryAge);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(QString::fromUtf8(error.what()));
    }
}

void writeStoreFile(const QString &path, const QByteArray &bytes)
{
    try {
        Platform::writeFileAtomically(path, bytes, Platform::Access::ownerOnly);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(QString::fromUtf8(error.what()));
    }
}

template <class T, class Decode>
QList<T> updateList(const QString &root, const QString &path, Decode decode, const std::function<void(QList<T> &)> &change,
                    std::unique_ptr<ParvelStoreListCache> &cache, bool *ownVersion)
{
    std::optional<Platform::FileLock> lock;
    lockForUpdate(lock, root, path);
    StoredList<T> stored;
    // Holds the bytes the stored records point into until the file is written.
    std::optional<QByteArray> bytes;
    if (ownVersion)
        *ownVersion = false;
    CachedList<T> *const wasKept = cachedVersion<T>(cache, path);
    bytes = readStoreFile(path, true);
    // Still the version kept once read or written.
    bool own = wasKept && bytes && cachedVersion<T>(cache, path) && bytes->size() == qsizetype(wasKept->version.size);
    // The list this store last wrote, whatever the file holds now.
    std::optional<QList<T>> lastItems;
    bool keptAside = false;
    if (own && wasKept->list) {
        stored = wasKept->take(*bytes);
    } else if (bytes) {
        const auto *last = dynamic_cast<const CachedList<T> *>(cache.get());
        if (last && last->list && !own)
            lastItems = last->list->items;
        const KnownRecords<T> known = last ? last->known(nullptr) : KnownRecords<T>();
        try {
            stored = decode(*bytes, known.isEmpty() ? nullptr : &known);
        } catch (const Json::DecodeError &error) {
            own = false;
            keptAside = true;
            cache.reset();
            keepUndecodableFile(path, error.message());
            stored = {};
        }
    }
    cache.reset();
    if (ownVersion)
        *ownVersion = own;
    QList<T> value = stored.items;
    change(value);
    // Another writer's change that this one makes no difference to (both removed the same
    // record) gives what the change makes of the last version: nothing new to show.
    // The cache is gone: the last version is changed in place, not copied first.
    if (ownVersion && !own && lastItems) {
        change(*lastItems);
        *ownVersion = *lastItems == value;
    }
    lastItems.reset();
    const bool readCleanly = stored.report.defaultedOptions.isEmpty();
    // A change that found nothing to do left the list shared with what was read (Qt copies on
    // the first write only): the file holds it already, so nothing is encoded, compared or
    // written, and the version read is kept as if written.
    if (bytes && !keptAside && stored.setAside.isEmpty() && value.isSharedWith(stored.items)) {
        keepCache(cache, cacheOfRead(std::move(stored), *bytes, readCleanly), path);
        return value;
    }
    if (!stored.setAside.isEmpty())
        writeSetAside(path, stored.setAside, stored.report.recordProblems);
    QList<WrittenRecord> written;
    const QByteArray out = encodeList(value, stored, &written);
    // A change the file holds already (another writer removed the same record) writes nothing.
    if (keptAside || !bytes || out != *bytes)
        writeStoreFile(path, out);
    stored = {};
    keepCache(cache, cacheOfWritten(out, value, written, QFileInfo(path).fileName(), readCleanly), path);
    return value;
}

// The clone of that id in the list.
std::optional<CloneInstance> findCloneIn(const QList<CloneInstance> &clones, const QUuid &id)
{
    for (const CloneInstance &clone : clones)
        if (clone.id == id)
            return clone;
    return std::nullopt;
}

QString defaultedOptionsMessage(const QString &record, VantoLanguage language)
{
    return vantoText(u"In clones.json, %1: these options are used at their defaults until they are set again."_s,
                     u"clones.json içinde, %1: bu seçenekler yeniden ayarlanana dek varsayılanlarıyla kullanılır."_s, language)
        .arg(record);
}

} // namespace

QStringList StoreReadReport::messages(VantoLanguage language) const
{
    // Filled in after the lookup: most of these begin with a variable part.
    QStringList lines;
    if (fileProblem)
        lines.append(vantoText(u"%1 could not be read (%2): nothing in it is shown; the next change keeps it beside it as %3<time>."_s,
                               u"%1 okunamadı (%2): içindekilerin hiçbiri gösterilmiyor; bir sonraki değişiklik onu yanında %3<zaman> olarak saklar."_s,
                               language)
                         .arg(file, *fileProblem, QFileInfo(file).fileName() + corruptTag));
    const QString setAsideName = QFileInfo(file).fileName() + setAsideTag;
    if (recordProblems.size() == 1)
        lines.append(vantoText(u"1 record of %1 could not be read and is not shown; the next change keeps it beside it in %2<time>: %3"_s,
                               u"%1 dosyasındaki 1 kayıt okunamadı ve gösterilmiyor; bir sonraki değişiklik onu yanında %2<zaman> içinde saklar: %3"_s,
                               language)
                         .arg(file, setAsideName, recordProblems.first()));
    else if (!recordProblems.isEmpty())
        lines.append(vantoText(u"%1 records of %2 could not be read and are not shown; the next change keeps them beside it in %3<time>: %4"_s,
                               u"%2 dosyasındaki %1 kayıt okunamadı ve gösterilmiyor; bir sonraki değişiklik onları yanında %3<zaman> içinde saklar: %4"_s,
                               language)
                         .arg(QString::number(recordProblems.size()), file, setAsideName, recordProblems.join(u"; "_s)));
    for (const QString &renamed : renamedRecords)
        lines.append(vantoText(u"In %1, %2."_s, u"%1 içinde, %2."_s, language).arg(file, renamed));
    for (const QString &record : defaultedOptions)
        lines.append(defaultedOptionsMessage(record, language));
    for (const QString &kept : keptFiles) {
        if (!kept.contains(setAsideTag)) {
            lines.append(vantoText(u"An unreadable %1 was kept as %2."_s, u"Okunamayan %1, %2 olarak saklandı."_s, language)
                             .arg(QFileInfo(file).fileName(), kept));
            continue;
        }
        std::optional<qsizetype> count;
        try {
            const QByteArray bytes = Platform::readRegularFile(kept, storeFileLimit);
            if (const std::optional<QList<QByteArrayView>> records = Json::arrayElements(bytes, storeFileLimit))
                count = records->size();
        } catch (const Platform::FileError &) {
            // Named all the same: the count is only a help.
        }
        if (!count)
            lines.append(vantoText(u"Records set aside from %1 are kept in %2."_s, u"%1 dosyasından ayrılan kayıtlar %2 içinde saklanıyor."_s,
                                   language)
                             .arg(file, kept));
        else if (*count == 1)
            lines.append(vantoText(u"1 record set aside from %1 is kept in %2."_s, u"%1 dosyasından ayrılan 1 kayıt %2 içinde saklanıyor."_s,
                                   language)
                             .arg(file, kept));
        else
            lines.append(vantoText(u"%1 records set aside from %2 are kept in %3."_s,
                                   u"%2 dosyasından ayrılan %1 kayıt %3 içinde saklanıyor."_s, language)
                             .arg(QString::number(*count), file, kept));
    }
    return lines;
}

ParvelStoreError::ParvelStoreError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

ParvelStore::ParvelStore(QString rootDirectory, std::optional<QString> profilesDirectory,
                         std::optional<QString> runtimeDirectory)
    : m_rootDirectory(std::move(rootDirectory))
    , m_profilesDirectoryOverride(std::move(profilesDirectory))
    , m_runtimeDirectoryOverride(std::move(runtimeDirectory))
{
}

QString ParvelStore::filePath(const QString &name) const
{
    return QDir(m_rootDirectory).filePath(name);
}

QString ParvelStore::profilesDirectory() const
{
    if (m_profilesDirectoryOverride)
        return *m_profilesDirectoryOverride;
    return loadSettings().defaultProfilesDirectoryPath;
}

QString ParvelStore::thumbnailsDirectory() const
{
    return filePath(u"Thumbnails"_s);
}

QString ParvelStore::runtimeDirectory() const
{
    return m_runtimeDirectoryOverride.value_or(ParvelPaths::runtimeRoot());
}

QList<CloneInstance> ParvelStore::loadClones() const
{
    return readClones().items;
}

QList<CloneWorkspaceGroup> ParvelStore::loadGroups() const
{
    return readGroups().items;
}

StoreRead<CloneInstance> ParvelStore::readClones(const QList<CloneInstance> &held) const
{
    const std::lock_guard guard(m_lock);
    return readList<CloneInstance>(filePath(clonesFile), decodeWholeClones, &m_clonesCache, &held);
}

StoreRead<CloneInstance> ParvelStore::readCloneList() const
{
    const std::lock_guard guard(m_lock);
    return readList<CloneInstance>(filePath(clonesFile), decodeCloneList);
}

StoreRead<CloneInstance> ParvelStore::readCloneList(const std::function<bool(const Json::Reader &)> &mayWant) const
{
    const std::lock_guard guard(m_lock);
    return readList<CloneInstance>(filePath(clonesFile), [&mayWant](const QByteArray &bytes, const KnownRecords<CloneInstance> *) {
        return decodeClones(bytes, CloneInstance::fromJsonOwnFields, true, nullptr, &mayWant);
    });
}

StoreRead<CloneWorkspaceGroup> ParvelStore::readGroups() const
{
    const std::lock_guard guard(m_lock);
    return readList<CloneWorkspaceGroup>(filePath(groupsFile), decodeGroups, &m_groupsCache);
}

template <class T>
void releaseKeptList(std::unique_ptr<ParvelStoreListCache> &cache)
{
    if (auto *kept = dynamic_cast<CachedList<T> *>(cache.get()); kept && kept->list)
        kept->handOver();
}

void ParvelStore::releaseKeptLists()
{
    const std::lock_guard guard(m_lock);
    releaseKeptList<CloneInstance>(m_clonesCache);
    releaseKeptList<CloneWorkspaceGroup>(m_groupsCache);
}

bool ParvelStore::keepsLists() const
{
    const std::lock_guard guard(m_lock);
    const auto keeps = [](const auto *kept) { return kept && kept->list; };
    return keeps(dynamic_cast<const CachedList<CloneInstance> *>(m_clonesCache.get())) ||
           keeps(dynamic_cast<const CachedList<CloneWorkspaceGroup> *>(m_groupsCache.get()));
}

ParvelSettings ParvelStore::loadSettings() const
{
    const std::lock_guard guard(m_lock);
    return loadSettingsFile(filePath(settingsFile));
}

QList<CloneInstance> ParvelStore::updateClones(const std::function<void(QList<CloneInstance> &)> &change,
                                              VantoLanguage language, bool *ownVersion)
{
    const std::lock_guard guard(m_lock);
    const auto checked = [&change, language](QList<CloneInstance> &clones) {
        QHash<QUuid, QStringList> stored;
        for (const CloneInstance &clone : std::as_const(clones))
            stored.insert(clone.id, invalidVariableNames(clone.environmentVariables));
        change(clones);
        for (const CloneInstance &clone : std::as_const(clones)) {
            QStringList added = invalidVariableNames(clone.environmentVariables);
            added.removeIf([&](const QString &name) { return stored.value(clone.id).contains(name); });
            if (!added.isEmpty())
                throw ParvelStoreError(clone.name + u": "_s + invalidVariableNamesText(added, language));
        }
    };
    return updateList<CloneInstance>(m_rootDirectory, filePath(clonesFile), decodeWholeClones, checked, m_clonesCache, ownVersion);
}

QList<CloneWorkspaceGroup> ParvelStore::updateGroups(const std::function<void(QList<CloneWorkspaceGroup> &)> &change,
                                                     bool *ownVersion)
{
    const std::lock_guard guard(m_lock);
    return updateList<CloneWorkspaceGroup>(m_rootDirectory, filePath(groupsFile), decodeGroups, change, m_groupsCache, ownVersion);
}

ParvelSettings ParvelStore::updateSettings(const std::function<void(ParvelSettings &)> &change)
{
    const std::lock_guard guard(m_lock);
    const QString path = filePath(settingsFile);
    std::optional<Platform::FileLock> lock;
    lockForUpdate(lock, m_rootDirectory, path);
    ParvelSettings settings;
    if (const std::optional<QByteArray> bytes = readStoreFile(path, true)) {
        try {
            const Json::Document document = Json::Document::parse(*bytes);
            settings = decodeSettings(document.root());
        } catch (const Json::DecodeError &error) {
            keepUndecodableFile(path, error.message());
        }
    }
    change(settings);
    writeStoreFile(path, Json::encodePretty(settings.toJson()));
    return settings;
}

void ParvelStore::saveClones(const QList<CloneInstance> &clones)
{
    updateClones([&clones](QList<CloneInstance> &stored) { stored = clones; }, VantoLanguage::en);
}

void ParvelStore::saveGroups(const QList<CloneWorkspaceGroup> &groups)
{
    updateGroups([&groups](QList<CloneWorkspaceGroup> &stored) { stored = groups; });
}

void ParvelStore::saveSettings(const ParvelSettings &settings)
{
    updateSettings([&settings](ParvelSettings &stored) { stored = settings; });
}

std::optional<CloneInstance> ParvelStore::findClone(const QString &query, QStringList *notes) const
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::lock_guard guard(m_lock);
    const std::optional<QByteArray> bytes = readStoreFile(filePath(clonesFile), false);
    if (!bytes)
        return std::nullopt;
    // The search reads each clone's own fields; only a match is read whole, and one that then
    // does not decode is passed over, as a full read leaves it out.
    StoredList<CloneInstance> list;
    try {
        list = decodeCloneList(*bytes);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    const auto whole = [&](qsizetype i) -> std::optional<CloneInstance> {
        const QByteArrayView source = list.sources.at(i);
        if (source.isEmpty()) { // read by Qt's parser: read the list whole
            StoredList<CloneInstance> whole = decodeWholeClones(*bytes);
            if (notes)
                for (const QString &line : std::as_const(whole.report.defaultedOptions))
                    notes->append(defaultedOptionsMessage(line, VantoLanguage::en));
            return findCloneIn(whole.items, list.items.at(i).id);
        }
        try {
            const Json::Document document = Json::Document::parse(QByteArray::fromRawData(source.data(), source.size()));
            QStringList defaulted;
            CloneInstance clone = CloneInstance::fromJsonDefaultingOptions(Json::Reader::of(document.root(), clonesFile, i), defaulted);
            if (notes && !defaulted.isEmpty())
                notes->append(defaultedOptionsMessage(recordProblem(document.root(), defaulted.join(u"; "_s)), VantoLanguage::en));
            // A repeated id's new one, and its own profile folder.
            clone.id = list.items.at(i).id;
            clone.profileDirectoryPath = list.items.at(i).profileDirectoryPath;
            return clone;
        } catch (const Json::DecodeError &) {
            return std::nullopt;
        }
    };
    const QList<CloneInstance> &clones = list.items;
    const auto firstWhole = [&](const auto &matches) -> std::optional<CloneInstance> {
        for (qsizetype i = 0; i < clones.size(); ++i)
            if (matches(clones.at(i)))
                if (std::optional<CloneInstance> clone = whole(i))
                    return clone;
        return std::nullopt;
    };
    if (const std::optional<QUuid> id = Json::parseUuid(trimmed))
        if (std::optional<CloneInstance> clone = firstWhole([&](const CloneInstance &c) { return c.id == *id; }))
            return clone;
    const QString q = trimmed.toLower();
    if (std::optional<CloneInstance> clone = firstWhole([&](const CloneInstance &c) { return c.name.toLower() == q; }))
        return clone;
    return firstWhole([&](const CloneInstance &c) {
        return c.id.toString(QUuid::WithoutBraces).toLower().startsWith(q) || c.name.toLower().contains(q);
    });
}
