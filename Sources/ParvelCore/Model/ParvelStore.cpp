#include "ParvelCore/Model/ParvelStore.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"

#include <QDir>
#include <QHash>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString clonesFile = u"clones.json"_s;
const QString groupsFile = u"groups.json"_s;
const QString settingsFile = u"settings.json"_s;

// Far above any real store (a thousand clones take about a megabyte), far below what would
// strain memory.
constexpr qint64 storeFileLimit = 64 * 1024 * 1024;
// A save takes milliseconds; a temporary file this old was left by one that was killed.
constexpr std::chrono::seconds staleTemporaryAge = 60s;

// Groups are made one at a time by hand and list clones: far more of either is not a file
// the studio wrote, and would only cost memory and time to show.
constexpr qsizetype groupLimit = 10'000;
constexpr qsizetype groupMemberLimit = 10'000;

// Two records with one id would share one profile, and what is done to one would be done to
// both: such a list is refused as a whole, as a file that does not decode is.
QList<CloneInstance> decodeClones(const Json::Value &value)
{
    QList<CloneInstance> clones = Json::records<CloneInstance>(value, CloneInstance::fromJson, clonesFile);
    QHash<QUuid, qsizetype> seen;
    seen.reserve(clones.size());
    for (qsizetype i = 0; i < clones.size(); ++i) {
        if (const auto first = seen.constFind(clones.at(i).id); first != seen.cend())
            throw Json::DecodeError(u"%1: records %2 and %3 have the same id %4"_s.arg(clonesFile).arg(*first).arg(i).arg(
                Json::formatUuid(clones.at(i).id)));
        seen.insert(clones.at(i).id, i);
    }
    return clones;
}

QList<CloneWorkspaceGroup> decodeGroups(const Json::Value &value)
{
    if (value.size() > groupLimit)
        throw Json::DecodeError(u"%1: more than %2 groups"_s.arg(groupsFile).arg(groupLimit));
    QList<CloneWorkspaceGroup> groups = Json::records<CloneWorkspaceGroup>(value, CloneWorkspaceGroup::fromJson, groupsFile);
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups.at(i).cloneIDs.size() > groupMemberLimit)
            throw Json::DecodeError(u"%1[%2]: more than %3 members"_s.arg(groupsFile).arg(i).arg(groupMemberLimit));
    return groups;
}

ParvelSettings decodeSettings(const Json::Value &value)
{
    return ParvelSettings::fromJson(Json::Reader::of(value, settingsFile));
}

template <class T>
QJsonValue encodeList(const QList<T> &items)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(item.toJson());
    return array;
}

QJsonValue encodeSettings(const ParvelSettings &settings)
{
    return settings.toJson();
}

// The file's bytes, or nothing when it is missing. Anything but a small regular file is
// refused. A file that cannot be read is nothing to a load, but an error to an update, which
// must never replace what it could not read.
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

template <class T, class Decode>
T loadFile(const QString &path, Decode decode, T fallback)
{
    const std::optional<QByteArray> bytes = readStoreFile(path, false);
    if (!bytes)
        return fallback;
    try {
        const Json::Document document = Json::Document::parse(*bytes);
        return decode(document.root());
    } catch (const Json::DecodeError &) {
        return fallback;
    }
}

// One read-modify-write of a store file, held between processes by the lock file beside it.
template <class T, class Decode, class Encode>
T updateFile(const QString &root, const QString &path, Decode decode, Encode encode,
             const std::function<void(T &)> &change, T value)
{
    try {
        Platform::createFolders(root, Platform::Access::ownerOnly);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(u"Could not create the folder %1"_s.arg(QString::fromUtf8(error.what())));
    }
    std::optional<Platform::FileLock> lock;
    try {
        lock.emplace(path + u".lock"_s);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(QString::fromUtf8(error.what()));
    }
    Platform::removeStaleTemporaryFiles(path, staleTemporaryAge);
    if (const std::optional<QByteArray> bytes = readStoreFile(path, true)) {
        try {
            const Json::Document document = Json::Document::parse(*bytes);
            value = decode(document.root());
        } catch (const Json::DecodeError &decodeError) {
            // A file that no longer decodes would load as empty; keep it before it is replaced.
            QString kept;
            try {
                kept = Platform::moveAsideCorrupt(path);
            } catch (const Platform::FileError &error) {
                throw ParvelStoreError(u"Could not move the unreadable file %1 aside: %2"_s.arg(path, error.reason()));
            }
            std::fprintf(stderr, "%s could not be used (%s); it was kept as %s and a new one started.\n",
                         qUtf8Printable(path), decodeError.what(), qUtf8Printable(kept));
        }
    }
    change(value);
    try {
        Platform::writeFileAtomically(path, Json::encodePretty(encode(value)), Platform::Access::ownerOnly);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(QString::fromUtf8(error.what()));
    }
    return value;
}

} // namespace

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
    const std::lock_guard guard(m_lock);
    return loadFile(filePath(clonesFile), decodeClones, QList<CloneInstance>());
}

QList<CloneWorkspaceGroup> ParvelStore::loadGroups() const
{
    const std::lock_guard guard(m_lock);
    return loadFile(filePath(groupsFile), decodeGroups, QList<CloneWorkspaceGroup>());
}

ParvelSettings ParvelStore::loadSettings() const
{
    const std::lock_guard guard(m_lock);
    return loadFile(filePath(settingsFile), decodeSettings, ParvelSettings());
}

QList<CloneInstance> ParvelStore::updateClones(const std::function<void(QList<CloneInstance> &)> &change)
{
    const std::lock_guard guard(m_lock);
    return updateFile(m_rootDirectory, filePath(clonesFile), decodeClones, encodeList<CloneInstance>, change,
                      QList<CloneInstance>());
}

QList<CloneWorkspaceGroup> ParvelStore::updateGroups(const std::function<void(QList<CloneWorkspaceGroup> &)> &change)
{
    const std::lock_guard guard(m_lock);
    return updateFile(m_rootDirectory, filePath(groupsFile), decodeGroups, encodeList<CloneWorkspaceGroup>, change,
                      QList<CloneWorkspaceGroup>());
}

ParvelSettings ParvelStore::updateSettings(const std::function<void(ParvelSettings &)> &change)
{
    const std::lock_guard guard(m_lock);
    return updateFile(m_rootDirectory, filePath(settingsFile), decodeSettings, encodeSettings, change, ParvelSettings());
}

void ParvelStore::saveClones(const QList<CloneInstance> &clones)
{
    updateClones([&clones](QList<CloneInstance> &stored) { stored = clones; });
}

void ParvelStore::saveGroups(const QList<CloneWorkspaceGroup> &groups)
{
    updateGroups([&groups](QList<CloneWorkspaceGroup> &stored) { stored = groups; });
}

void ParvelStore::saveSettings(const ParvelSettings &settings)
{
    updateSettings([&settings](ParvelSettings &stored) { stored = settings; });
}

std::optional<CloneInstance> ParvelStore::findClone(const QString &query) const
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QList<CloneInstance> clones = loadClones();
    if (const std::optional<QUuid> id = Json::parseUuid(trimmed))
        for (const CloneInstance &clone : clones)
            if (clone.id == *id)
                return clone;
    const QString q = trimmed.toLower();
    for (const CloneInstance &clone : clones)
        if (clone.name.toLower() == q)
            return clone;
    for (const CloneInstance &clone : clones)
        if (clone.id.toString(QUuid::WithoutBraces).toLower().startsWith(q) || clone.name.toLower().contains(q))
            return clone;
    return std::nullopt;
}
