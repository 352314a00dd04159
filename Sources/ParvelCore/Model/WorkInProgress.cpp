#include "ParvelCore/Model/WorkInProgress.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>

#include <chrono>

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
        Claim c;
        c.file = file;
        c.path = r.string(u"path");
        c.pid = qint32(r.integer(u"pid"));
        c.startedAt = r.integer(u"processStartedAt");
        c.cloneID = r.optionalUuid(u"cloneID");
        c.emptyFolderOnly = r.boolean(u"emptyFolderOnly", false);
        if (!QDir::isAbsolutePath(c.path))
            return std::nullopt;
        return c;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

bool isAlive(const Claim &c)
{
    return c.pid > 0 && startTimeOf(c.pid) == c.startedAt;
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

void writeClaim(const QString &path, const std::optional<QUuid> &cloneID, bool emptyFolderOnly)
{
    const qint32 pid = Platform::currentProcessID();
    Json::Writer writer;
    writer.set(u"path"_s, Platform::standardizedPath(path))
        .set(u"pid"_s, qint64(pid))
        .set(u"processStartedAt"_s, ownStartTime());
    if (cloneID)
        writer.set(u"cloneID"_s, Json::formatUuid(*cloneID));
    if (emptyFolderOnly)
        writer.set(u"emptyFolderOnly"_s, true);
    try {
        // Made for the owner alone, as the store's folder it may be the first to make.
        Platform::createFolders(claimsFolder(), Platform::Access::ownerOnly);
        Platform::writeFileAtomically(claimFile(path, pid), Json::encodeCompact(writer.object()),
                                      Platform::Access::ownerOnly);
    } catch (const Platform::FileError &) {
    }
}

} // namespace

void claim(const QString &path, const std::optional<QUuid> &cloneID) { writeClaim(path, cloneID, false); }

void claimEmptyFolder(const QString &path, const std::optional<QUuid> &cloneID) { writeClaim(path, cloneID, true); }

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
    QList<CloneInstance> clones;
    try {
        clones = store.loadClones();
    } catch (const ParvelStoreError &) {
        return {};
    }
    QSet<QUuid> recorded;
    for (const CloneInstance &clone : std::as_const(clones)) {
        recorded.insert(clone.id);
        for (const QString &path : {clone.shortcutBundlePath, clone.profileDirectoryPath, clone.previewIconPath})
            if (!path.isEmpty())
                kept.insert(Platform::standardizedPath(path));
    }

    QStringList removed;
    for (const Claim &c : std::as_const(ended)) {
        const bool keep = kept.contains(c.path) || (c.cloneID && recorded.contains(*c.cloneID));
        if (!keep) {
            try {
                if (c.emptyFolderOnly ? QDir().rmdir(c.path) : removePath(c.path))
                    removed.append(c.path);
            } catch (const Platform::FileError &) {
                continue; // tried again by the next run
            }
        }
        QFile::remove(c.file);
    }
    return removed;
}

} // namespace WorkInProgress
