#include "ParvelCore/Model/ParvelStore.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString clonesFile = u"clones.json"_s;
const QString groupsFile = u"groups.json"_s;
const QString settingsFile = u"settings.json"_s;

QList<CloneInstance> decodeClones(const QJsonValue &value)
{
    return Json::records<CloneInstance>(value, CloneInstance::fromJson, clonesFile);
}

QList<CloneWorkspaceGroup> decodeGroups(const QJsonValue &value)
{
    return Json::records<CloneWorkspaceGroup>(value, CloneWorkspaceGroup::fromJson, groupsFile);
}

ParvelSettings decodeSettings(const QJsonValue &value)
{
    return ParvelSettings::fromJson(Json::Reader::of(value, settingsFile));
}

// The decoded file, or nothing when it is missing, unreadable or does not decode.
template <class T, class Decode>
std::optional<T> readFile(const QString &path, Decode decode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return decode(Json::parse(file.readAll()));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

template <class T, class Encode>
QJsonArray encodeList(const QList<T> &items, Encode encode)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(encode(item));
    return array;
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
    return readFile<QList<CloneInstance>>(filePath(clonesFile), decodeClones).value_or(QList<CloneInstance>());
}

QList<CloneWorkspaceGroup> ParvelStore::loadGroups() const
{
    const std::lock_guard guard(m_lock);
    return readFile<QList<CloneWorkspaceGroup>>(filePath(groupsFile), decodeGroups).value_or(QList<CloneWorkspaceGroup>());
}

ParvelSettings ParvelStore::loadSettings() const
{
    const std::lock_guard guard(m_lock);
    return readFile<ParvelSettings>(filePath(settingsFile), decodeSettings).value_or(ParvelSettings());
}

void ParvelStore::save(const QString &fileName, const QByteArray &bytes,
                       const std::function<void(const QJsonValue &)> &decode)
{
    const std::lock_guard guard(m_lock);
    if (!QDir().mkpath(m_rootDirectory) || !QFileInfo(m_rootDirectory).isDir())
        throw ParvelStoreError(u"Could not create the folder %1"_s.arg(m_rootDirectory));
    const QString path = filePath(fileName);
    // A file that no longer decodes would load as empty; keep it before it is replaced.
    if (QFileInfo::exists(path)) {
        const bool decodes = readFile<bool>(path, [&](const QJsonValue &value) {
            decode(value);
            return true;
        }).has_value();
        if (!decodes) {
            QString movedTo;
            try {
                movedTo = Platform::moveAsideCorrupt(path);
            } catch (const Platform::FileError &) {
            }
            if (movedTo.isEmpty())
                throw ParvelStoreError(u"Could not move the unreadable file %1 aside"_s.arg(path));
        }
    }
    try {
        Platform::writeFileAtomically(path, bytes);
    } catch (const Platform::FileError &error) {
        throw ParvelStoreError(error.reason());
    }
}

void ParvelStore::saveClones(const QList<CloneInstance> &clones)
{
    save(clonesFile, Json::encodePretty(encodeList(clones, [](const CloneInstance &c) { return c.toJson(); })),
         decodeClones);
}

void ParvelStore::saveGroups(const QList<CloneWorkspaceGroup> &groups)
{
    save(groupsFile, Json::encodePretty(encodeList(groups, [](const CloneWorkspaceGroup &g) { return g.toJson(); })),
         decodeGroups);
}

void ParvelStore::saveSettings(const ParvelSettings &settings)
{
    save(settingsFile, Json::encodePretty(settings.toJson()), decodeSettings);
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
