#include "ParvelCore/Model/WorkInProgress.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/JsonElements.h"
#include "Platform/Processes/Processes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace WorkInProgress {
namespace {

constexpr qint64 claimSizeLimit = 64 * 1024;
const QString claimSuffix = u".claim"_s;

struct Claim {
    QString file;
    QString path;
    qint32 pid = 0;
    qint64 startedAt = 0;
    std::optional<QUuid> cloneID;
    // Named before it was made: only an empty folder there can be this run's.
    bool emptyFolderOnly = false;
    // A profile folder the clone's data was moving into from this folder.
    std::optional<QString> movedFrom;
};

// emptyFolderOnly follows the list by hand: it is written only when set.
const auto claimKeys = [](auto &c, auto &&field) {
    field(u"path"_s, c.path);
    field(u"pid"_s, c.pid);
    field(u"processStartedAt"_s, c.startedAt);
    field(u"cloneID"_s, c.cloneID);
    field(u"movedFrom"_s, c.movedFrom);
};

qint64 startTimeOf(qint32 pid)
{
    const std::optional<QDateTime> start = Platform::processStartTime(pid);
    return start ? start->toMSecsSinceEpoch() : -1;
}

qint64 ownStartTime()
{
    static const qint64 start = startTimeOf(Platform::currentProcessID());
    return start;
}

// One file per path and process: two runs making the same path never share a claim.
QString claimFile(const QString &path, qint32 pid)
{
    const QByteArray key = QFile::encodeName(Platform::standardizedPath(path)) + '\0' + QByteArray::number(pid);
    return claimsFolder() + u'/' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           u'-' + QString::number(pid) + claimSuffix;
}

std::optional<Claim> readClaim(const QString &file)
{
    const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(file, claimSizeLimit);
    if (!bytes)
        return std::nullopt;
    try {
        const Json::Reader r = Json::Reader::of(Json::parse(*bytes));
        // A process number out of range names no process: the claim is not read.
        Claim c = Json::readFields<Claim>(r, claimKeys);
        c.file = file;
        c.emptyFolderOnly = r.boolean(u"emptyFolderOnly", false);
        if (!QDir::isAbsolutePath(c.path) || (c.movedFrom && !QDir::isAbsolutePath(*c.movedFrom)))
            return std::nullopt;
        return c;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// A killed process that nobody has reaped yet (a zombie) keeps its number and start time, but
// its work has ended as surely as a reaped one's.
bool isAlive(const Claim &c)
{
    return Platform::isProcessAlive(c.pid) && startTimeOf(c.pid) == c.startedAt;
}

// Whether something was there. A file's interrupted atomic writes are removed with it, even
// when the file itself was never finished.
bool removePath(const QString &path)
{
    const std::optional<Platform::FileStatus> status = Platform::fileStatus(path);
    if (!status || status->kind != Platform::EntryKind::folder)
        Platform::removeStaleTemporaryFiles(path, std::chrono::seconds(0));
    if (status)
        Platform::FileTree::remove(path);
    return status.has_value();
}

} // namespace

QString claimsFolder() { return ParvelPaths::appSupportRoot() + u"/Work In Progress"_s; }

namespace {

Platform::FileContent claimContent(const QString &path, const std::optional<QUuid> &cloneID, bool emptyFolderOnly,
                                   const std::optional<QString> &movedFrom = std::nullopt)
{
    const qint32 pid = Platform::currentProcessID();
    Claim c;
    c.path = Platform::standardizedPath(path);
    c.pid = pid;
    c.startedAt = ownStartTime();
    c.cloneID = cloneID;
    if (movedFrom)
        c.movedFrom = Platform::standardizedPath(*movedFrom);
    Json::Writer writer;
    claimKeys(c, Json::FieldWriter{writer});
    if (emptyFolderOnly)
        writer.set(u"emptyFolderOnly"_s, true);
    return {claimFile(path, pid), Json::encodeCompact(writer.object())};
}

void writeClaims(const QList<Platform::FileContent> &claims)
{
    try {
        // Made for the owner alone, as the store's folder it may be the first to make.
        Platform::createFolders(claimsFolder(), Platform::Access::ownerOnly);
        Platform::writeFilesAtomically(claims, Platform::Access::ownerOnly);
    } catch (const Platform::FileError &) {
    }
}

} // namespace

void claim(const QString &path, const std::optional<QUuid> &cloneID) { writeClaims({claimContent(path, cloneID, false)}); }

void claimEmptyFolder(const QString &path, const std::optional<QUuid> &cloneID)
{
    writeClaims({claimContent(path, cloneID, true)});
}

void claimMove(const QString &from, const QString &to, const QUuid &cloneID)
{
    writeClaims({claimContent(to, cloneID, false, from)});
}

void claimAll(const QList<PathClaim> &claims)
{
    QList<Platform::FileContent> files;
    for (const PathClaim &c : claims)
        files.append(claimContent(c.path, c.cloneID, c.emptyFolderOnly));
    writeClaims(files);
}

void release(const QString &path)
{
    QFile::remove(claimFile(path, Platform::currentProcessID()));
}

namespace {

QList<Claim> ownClaimsFor(const QUuid &cloneID)
{
    const QString suffix = u'-' + QString::number(Platform::currentProcessID()) + claimSuffix;
    const QDir folder(claimsFolder());
    QList<Claim> found;
    for (const QString &name : folder.entryList({u"*"_s + suffix}, QDir::Files | QDir::Hidden)) {
        const std::optional<Claim> c = readClaim(folder.filePath(name));
        if (c && c->cloneID == cloneID)
            found.append(*c);
    }
    return found;
}

} // namespace

void releaseClone(const QUuid &cloneID)
{
    for (const Claim &c : ownClaimsFor(cloneID))
        QFile::remove(c.file);
}

void removeClaimedByClone(const QUuid &cloneID)
{
    for (const Claim &c : ownClaimsFor(cloneID)) {
        try {
            if (c.emptyFolderOnly)
                QDir().rmdir(c.path);
            else
                removePath(c.path);
        } catch (const Platform::FileError &) {
            continue; // the claim stays, for the next run to try again
        }
        QFile::remove(c.file);
    }
}

ClaimedPath::ClaimedPath(QString path)
    : m_path(std::move(path))
{
    claim(m_path);
}

ClaimedPath::ClaimedPath(QString path, AlreadyClaimed)
    : m_path(std::move(path))
{
}

ClaimedPath::~ClaimedPath()
{
    try {
        Platform::FileTree::remove(m_path);
        release(m_path);
    } catch (const Platform::FileError &) {
    }
}

bool isClaimedByLiveRun(const QString &path)
{
    const QString standardized = Platform::standardizedPath(path);
    const QDir folder(claimsFolder());
    for (const QString &name : folder.entryList({u"*"_s + claimSuffix}, QDir::Files | QDir::Hidden)) {
        const std::optional<Claim> c = readClaim(folder.filePath(name));
        if (c && c->path == standardized && isAlive(*c))
            return true;
    }
    return false;
}

namespace {

// The few paths a search is after, when it is after only some: a text is made a path (made
// absolute, tilde and dots resolved) only when it can turn out to be one of them or inside one.
class WantedPaths {
public:
    explicit WantedPaths(const QStringList &paths) : m_paths(paths)
    {
        for (const QString &path : paths)
            m_names.insert(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
        // A shortcut's menu entry and icon are named by its path's digest, not by its texts:
        // they are worked out for every shortcut only when one of the paths can hold them.
        const QString probe = u"/.app"_s;
        for (const QString &derived : {Platform::ApplicationRegistry::entryPath(probe), Platform::ApplicationRegistry::iconPath(probe)})
            m_derived = m_derived || std::any_of(paths.cbegin(), paths.cend(), [&derived](const QString &path) {
                                         const QString folder = derived.left(derived.lastIndexOf(u'/') + 1);
                                         return folder.startsWith(path.endsWith(u'/') ? path : path + u'/') || path.startsWith(folder);
                                     });
    }

    // Whether a text written so may become one of the paths or one inside them. Made lexically
    // from its own names, a path inside one of them holds that one's last name, and so does
    // its text unless escapes spell it; one starting with a tilde takes names from elsewhere.
    bool mayMatch(QByteArrayView written) const
    {
        if (written.startsWith('~') || written.contains('\\'))
            return true;
        if (!written.startsWith('/'))
            return false;
        if (m_derived || m_names.contains(QByteArray()))
            return true;
        // That name is one of its components: cleaning a path drops "." and ".." and empty
        // ones, and leaves the others as they are written.
        for (qsizetype from = 1; from <= written.size();) {
            qsizetype to = written.indexOf('/', from);
            if (to < 0)
                to = written.size();
            if (m_names.contains(QByteArray::fromRawData(written.data() + from, to - from)))
                return true;
            from = to + 1;
        }
        return false;
    }

    bool matches(const QString &path) const
    {
        return std::any_of(m_paths.cbegin(), m_paths.cend(), [&path](const QString &wanted) {
            return path.startsWith(wanted) && (path.size() == wanted.size() || path.at(wanted.size()) == u'/');
        });
    }

    bool derived() const { return m_derived; }

private:
    QStringList m_paths;
    QSet<QByteArray> m_names;
    bool m_derived = false;
};

// Every text one file of clone records holds, read from its bytes rather than its decoded
// records: a record that decodes only in part still names its folders. A file that is no JSON
// at all is searched as bytes. With `wanted`, only the paths that are among those or inside
// them are kept, and no ids.
class RecordNames {
public:
    explicit RecordNames(const QByteArray &bytes, const WantedPaths *wanted = nullptr) : m_wanted(wanted)
    {
        // Only texts that may be a path or an id are decoded: a store of thousands of clones
        // holds hundreds of thousands of others.
        const auto mayName = [wanted](QByteArrayView written) {
            if (wanted)
                return wanted->mayMatch(written);
            return written.startsWith('/') || written.startsWith('~') || written.size() == idLength ||
                   written.contains('\\');
        };
        try {
            // A list is read a record at a time, as the store reads it: what is held is one
            // record's nodes, not the whole file's. A long one is read in parts side by side.
            if (const auto records = Json::arrayElements(bytes, std::numeric_limits<qsizetype>::max())) {
                const qsizetype count = records->size();
                const qsizetype cores = std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, maximumParts);
                const qsizetype parts = std::clamp<qsizetype>(count / recordsPerPart, 1, cores);
                std::vector<std::future<Found>> others;
                for (qsizetype p = 1; p < parts; ++p)
                    others.push_back(std::async(std::launch::async, [&, p] {
                        return readRecords(*records, count * p / parts, count * (p + 1) / parts, mayName);
                    }));
                // Every part is waited for before a part's error is let through.
                std::vector<Found> found;
                std::exception_ptr failed;
                try {
                    found.push_back(readRecords(*records, 0, count / parts, mayName));
                } catch (const Json::DecodeError &) {
                    failed = std::current_exception();
                }
                for (std::future<Found> &other : others) {
                    try {
                        found.push_back(other.get());
                    } catch (const Json::DecodeError &) {
                        failed = std::current_exception();
                    }
                }
                if (failed)
                    std::rethrow_exception(failed);
                for (Found &part : found) {
                    m_paths.unite(part.paths);
                    m_ids.unite(part.ids);
                }
            } else {
                Found all;
                Json::Document::parse(bytes).root().forEachString(mayName, [&](const QString &text) { addText(all, text); });
                m_paths = std::move(all.paths);
                m_ids = std::move(all.ids);
            }
        } catch (const Json::DecodeError &) {
            // Not JSON as a whole: nothing of it counts as read.
            m_paths.clear();
            m_ids.clear();
            m_unparsed = bytes;
        }
    }

    // Whether a record names the path or something inside it.
    bool names(const QString &path) const
    {
        if (m_paths.contains(path))
            return true;
        const QString above = path + u'/';
        for (const QString &named : m_paths)
            if (named.startsWith(above))
                return true;
        const QByteArray plain = QFile::encodeName(path);
        return !m_unparsed.isEmpty() && (m_unparsed.contains(plain) || m_unparsed.contains(QByteArray(plain).replace("/", "\\/")));
    }

    bool namesID(const QUuid &id) const
    {
        const QString text = Json::formatUuid(id).toLower();
        return m_ids.contains(text) || (!m_unparsed.isEmpty() && m_unparsed.toLower().contains(text.toLatin1()));
    }

private:
    // An id's text as records hold it: 36 characters, all ASCII.
    static constexpr qsizetype idLength = 36;
    // Parts of a long list, as the store reads it.
    static constexpr qsizetype recordsPerPart = 1'000;
    static constexpr qsizetype maximumParts = 4;

    struct Found {
        QSet<QString> paths;
        QSet<QString> ids;
    };

    Found readRecords(const QList<QByteArrayView> &records, qsizetype from, qsizetype to,
                      const std::function<bool(QByteArrayView)> &mayName) const
    {
        Found found;
        const auto add = [&](const QString &text) { addText(found, text); };
        for (qsizetype i = from; i < to; ++i)
            Json::Document::parse(QByteArray::fromRawData(records.at(i).data(), records.at(i).size())).root().forEachString(mayName, add);
        return found;
    }

    void addText(Found &found, const QString &text) const
    {
        if (!m_wanted && Json::parseUuid(text))
            found.ids.insert(text.toLower());
        if (!text.startsWith(u'/') && !text.startsWith(u'~'))
            return;
        const QString path = Platform::standardizedPath(Platform::expandTilde(text));
        addPath(found, path);
        // A shortcut's menu entry and its icon belong to it.
        if (path.endsWith(u".app"_s) && (!m_wanted || m_wanted->derived())) {
            addPath(found, Platform::ApplicationRegistry::entryPath(path));
            addPath(found, Platform::ApplicationRegistry::iconPath(path));
        }
    }

    void addPath(Found &found, const QString &path) const
    {
        if (!m_wanted || m_wanted->matches(path))
            found.paths.insert(path);
    }

    const WantedPaths *m_wanted = nullptr;
    QSet<QString> m_paths;
    QSet<QString> m_ids;
    QByteArray m_unparsed;
};

// What the store's clones.json names, and what the files beside it that earlier saves kept
// ("<file>.corrupt-*", "<file>.set-aside-*") name: those protect their paths too.
class StoreNames {
public:
    // Nothing when a store file exists but cannot be read.
    // With `wanted`, only what names those paths is kept (names() alone then answers).
    static std::optional<StoreNames> read(const ParvelStore &store, const WantedPaths *wanted = nullptr)
    {
        const QString file = store.rootDirectory() + u"/clones.json"_s;
        const QFileInfo info(file);
        QStringList files{file};
        // Only what saves kept: the temporary copy an interrupted save left ("clones.json.XXXXXX")
        // never was the store, and what it names was never recorded.
        for (const QString &name : info.dir().entryList(
                 {info.fileName() + u".corrupt-*"_s, info.fileName() + u".set-aside-*"_s}, QDir::Files | QDir::Hidden))
            files.append(info.dir().filePath(name));
        StoreNames names;
        for (const QString &path : std::as_const(files)) {
            try {
                names.m_files.append({path, RecordNames(Platform::readRegularFile(path, storeFileLimit), wanted)});
            } catch (const Platform::FileError &error) {
                if (error.isMissing())
                    continue;
                return std::nullopt;
            }
        }
        return names;
    }

    bool names(const QString &path) const
    {
        return std::any_of(m_files.cbegin(), m_files.cend(), [&](const auto &file) { return file.second.names(path); });
    }

    bool namesID(const QUuid &id) const
    {
        return std::any_of(m_files.cbegin(), m_files.cend(), [&](const auto &file) { return file.second.namesID(id); });
    }

    // The file that names the path when only files beside the store do; empty otherwise.
    QString keptFileNaming(const QString &path) const
    {
        if (!m_files.isEmpty() && m_files.first().first.endsWith(u"/clones.json"_s) && m_files.first().second.names(path))
            return {};
        for (const auto &file : m_files)
            if (!file.first.endsWith(u"/clones.json"_s) && file.second.names(path))
                return file.first;
        return {};
    }

private:
    static constexpr qint64 storeFileLimit = 256 * 1024 * 1024;

    QList<std::pair<QString, RecordNames>> m_files;
};

// Moves the data of an interrupted move back to where its record still has it: entries the
// old folder lacks go back, and the new folder goes when that empties it. Nothing is removed.
void moveBack(const QString &movedTo, const QString &movedFrom)
{
    if (!QFileInfo(movedTo).isDir() || QFileInfo(movedTo).isSymLink())
        return;
    Platform::createFolders(movedFrom, Platform::Access::ownerOnly);
    const QDir target(movedTo);
    for (const QString &name : target.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString destination = QDir(movedFrom).filePath(name);
        if (!Platform::existsAt(destination))
            Platform::FileTree::move(target.filePath(name), destination);
    }
    Platform::removeFolderIfEmpty(movedTo);
}

} // namespace

QStringList removeAbandoned(const ParvelStore &store)
{
    const QDir folder(claimsFolder());
    // A claim's own interrupted write, "<hash>-<pid>.claim.XXXXXX", goes with its writer.
    for (const QString &name : folder.entryList({u"*"_s + claimSuffix + u".*"_s}, QDir::Files | QDir::Hidden)) {
        const qint32 pid = name.section(u'-', 1).section(u'.', 0, 0).toInt();
        if (!Platform::isProcessAlive(pid))
            QFile::remove(folder.filePath(name));
    }
    const QStringList names = folder.entryList({u"*"_s + claimSuffix}, QDir::Files | QDir::Hidden);
    if (names.isEmpty())
        return {};

    QList<Claim> ended;
    QSet<QString> kept;
    for (const QString &name : names) {
        const std::optional<Claim> c = readClaim(folder.filePath(name));
        if (!c) {
            // Nothing can be known of it; a claim is written whole, so it is no live run's.
            QFile::remove(folder.filePath(name));
            continue;
        }
        if (isAlive(*c))
            kept.insert(c->path);
        else
            ended.append(*c);
    }
    if (ended.isEmpty())
        return {};
    const std::optional<StoreNames> named = StoreNames::read(store);
    if (!named)
        return {};

    QStringList removed;
    for (const Claim &c : std::as_const(ended)) {
        try {
            if (c.movedFrom) {
                // A move whose record was never stored is undone; a stored one is finished.
                if (!named->names(c.path))
                    moveBack(c.path, *c.movedFrom);
            } else if (!c.cloneID && !named->keptFileNaming(c.path).isEmpty()) {
                // A removal only a kept file holds back: the claim stays until that file goes
                // (doctor says which), or a record names the path again.
                continue;
            } else if (!kept.contains(c.path) && !named->names(c.path) && !(c.cloneID && named->namesID(*c.cloneID))) {
                if (c.emptyFolderOnly ? QDir().rmdir(c.path) : removePath(c.path))
                    removed.append(c.path);
            }
        } catch (const Platform::FileError &) {
            continue; // tried again by the next run
        }
        QFile::remove(c.file);
    }
    return removed;
}

QList<HeldRemoval> removalsHeldByKeptFiles(const ParvelStore &store)
{
    const QDir folder(claimsFolder());
    QList<HeldRemoval> held;
    std::optional<StoreNames> named;
    for (const QString &name : folder.entryList({u"*"_s + claimSuffix}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const std::optional<Claim> c = readClaim(folder.filePath(name));
        if (!c || c->cloneID || c->movedFrom || isAlive(*c))
            continue;
        if (!named && !(named = StoreNames::read(store)))
            return {};
        if (const QString file = named->keptFileNaming(c->path); !file.isEmpty())
            held.append({c->path, file});
    }
    return held;
}

QStringList pathsNamedByStoreFiles(const ParvelStore &store, const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    const WantedPaths wanted(paths);
    const std::optional<StoreNames> named = StoreNames::read(store, &wanted);
    if (!named)
        return paths;
    QStringList result;
    for (const QString &path : paths)
        if (named->names(path))
            result.append(path);
    return result;
}

} // namespace WorkInProgress
