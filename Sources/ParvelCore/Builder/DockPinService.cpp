#include "ParvelCore/Builder/DockPinService.h"

#include "Platform/Files/FileBookmark.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Files/Folders.h"
#include "Platform/System/UserDefaults.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace DockPinService {
namespace {

const QString persistentAppsKey = u"persistent-apps"_s;
const QString tileDataKey = u"tile-data"_s;
const QString fileDataKey = u"file-data"_s;
const QString urlStringKey = u"_CFURLString"_s;
const QString bundleIdentifierKey = u"bundle-identifier"_s;

QString canonicalPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString result = Platform::standardizedPath(Platform::expandTilde(path));
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result.normalized(QString::NormalizationForm_C);
}

QString trimmedOrEmpty(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

bool entryMatches(const QVariant &tile, const QString &targetPath, const std::optional<QString> &bundleIdentifier)
{
    if (tile.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant tileData = tile.toMap().value(tileDataKey);
    if (tileData.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap data = tileData.toMap();

    const QVariant identifier = data.value(bundleIdentifierKey);
    if (bundleIdentifier && !bundleIdentifier->isEmpty() && identifier.typeId() == QMetaType::QString &&
        identifier.toString().compare(*bundleIdentifier, Qt::CaseInsensitive) == 0)
        return true;

    const QVariant fileData = data.value(fileDataKey);
    if (fileData.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant urlString = fileData.toMap().value(urlStringKey);
    if (urlString.typeId() != QMetaType::QString)
        return false;
    const QUrl url(urlString.toString(), QUrl::StrictMode);
    const QString location = url.isValid() && url.scheme() == "file"_L1 ? url.path(QUrl::FullyDecoded)
                                                                          : urlString.toString();
    return canonicalPath(location) == targetPath;
}

QVariantMap makePersistentAppTile(const DockPinItem &item)
{
    const QString path = canonicalPath(item.appPath);
    const QUrl url = QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/');
    QString label = trimmedOrEmpty(item.label);
    if (label.isEmpty())
        label = QFileInfo(path).completeBaseName();

    QVariantMap data{
        {fileDataKey, QVariantMap{{urlStringKey, url.toString(QUrl::FullyEncoded)}, {u"_CFURLStringType"_s, qint64(15)}}},
        {u"file-type"_s, qint64(1)},
        {u"dock-extra"_s, false},
        {u"file-label"_s, label},
    };
    if (const QString identifier = trimmedOrEmpty(item.bundleIdentifier); !identifier.isEmpty())
        data.insert(bundleIdentifierKey, identifier);
    try {
        data.insert(u"book"_s, Platform::FileBookmark::create(path));
    } catch (const Platform::FileBookmark::Error &) {
        // Nothing there to bookmark: the tile goes without one.
    }
    return {{u"tile-type"_s, u"file-tile"_s}, {tileDataKey, data}};
}

// The pinned list, or nothing when the value is there but is no list: such a value is never
// replaced. Entries that are not tiles stay where they are and match nothing.
std::optional<QVariantList> readPinnedList(const Platform::UserDefaults &defaults)
{
    const QVariant value = defaults.value(persistentAppsKey);
    if (!value.isValid())
        return QVariantList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

bool anyMatches(const QVariantList &tiles, const QString &targetPath, const std::optional<QString> &bundleIdentifier)
{
    for (const QVariant &tile : tiles)
        if (entryMatches(tile, targetPath, bundleIdentifier))
            return true;
    return false;
}

void writePinnedList(Platform::UserDefaults &defaults, const QVariantList &tiles, bool restartDock)
{
    defaults.setValue(persistentAppsKey, tiles);
    if (restartDock)
        refreshDockIfNeeded(defaults.domain());
}

} // namespace

bool hasReadablePinnedList(const QString &domain)
{
    return readPinnedList(Platform::UserDefaults(domain)).has_value();
}

bool isPinned(const QString &appPath, const std::optional<QString> &bundleIdentifier, const QString &domain)
{
    const std::optional<QVariantList> tiles = readPinnedList(Platform::UserDefaults(domain));
    return tiles && anyMatches(*tiles, canonicalPath(appPath), bundleIdentifier);
}

bool addToDock(const QString &appPath, const std::optional<QString> &label,
               const std::optional<QString> &bundleIdentifier, bool restartDock, const QString &domain)
{
    return addBatchToDock({DockPinItem{appPath, label, bundleIdentifier}}, restartDock, domain) > 0;
}

int addBatchToDock(const QList<DockPinItem> &items, bool restartDock, const QString &domain)
{
    if (items.isEmpty())
        return 0;
    Platform::UserDefaults defaults(domain);
    std::optional<QVariantList> tiles = readPinnedList(defaults);
    if (!tiles)
        return 0;
    int added = 0;
    for (const DockPinItem &item : items) {
        const QString path = canonicalPath(item.appPath);
        if (path.isEmpty() || anyMatches(*tiles, path, item.bundleIdentifier))
            continue;
        tiles->append(makePersistentAppTile(item));
        ++added;
    }
    if (added > 0)
        writePinnedList(defaults, *tiles, restartDock);
    return added;
}

bool removeFromDock(const QString &appPath, const std::optional<QString> &bundleIdentifier, bool restartDock,
                    const QString &domain)
{
    Platform::UserDefaults defaults(domain);
    const std::optional<QVariantList> tiles = readPinnedList(defaults);
    if (!tiles)
        return false;
    const QString path = canonicalPath(appPath);
    QVariantList kept;
    for (const QVariant &tile : *tiles)
        if (!entryMatches(tile, path, bundleIdentifier))
            kept.append(tile);
    if (kept.size() == tiles->size())
        return false;
    writePinnedList(defaults, kept, restartDock);
    return true;
}

void refreshDockIfNeeded(const QString &domain)
{
    if (domain == QLatin1String(dockDomain))
        Platform::Dock::current().restart();
}

} // namespace DockPinService
