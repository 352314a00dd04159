/*
 * Pins and unpins shortcuts by editing the desktop's list of favourites, in which a shortcut
 * appears as the file name of its application entry. Asking, adding and removing all begin with
 * readFavorites, which may first carry over pins from an old defaults file. Adding and removing
 * then change that copy in memory and hand the whole list back through write, which turns a
 * refusal into WriteRefused. When the list cannot be read, these calls end before anything is
 * written. Nothing is cached between calls.
 */
#include "ParvelCore/Builder/DockPinService.h"

#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Files/Folders.h"
#include "Platform/System/UserDefaults.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

using namespace Qt::StringLiterals;

namespace DockPinService {
namespace {

// Where pins were kept before the desktop's favourites were used: the tiles of
// "persistent-apps" in the "com.apple.dock" defaults file.
const QString legacyDomain = u"com.apple.dock"_s;
const QString legacyKey = u"persistent-apps"_s;

// Gives the spellings of one path a single form, so that a shortcut leads to the same id however
// the caller wrote it.
QString canonicalPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    // The tilde is expanded first, so that the path is standardized as a full one.
    QString result = Platform::standardizedPath(Platform::expandTilde(path));
    // The size test stops at one character, so the root "/" is not cut down to an empty path.
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    // An accented letter can be stored as one code point or as a letter plus a mark; composing
    // them makes both compare equal.
    return result.normalized(QString::NormalizationForm_C);
}

// The shortcut a tile of the old list named, from its file URL or plain path.
QString legacyTilePath(const QVariant &tile)
{
    // A level that is missing or of another type becomes an empty map, so a malformed tile ends as
    // an invalid value and is turned away by the type test below.
    const QVariant location =
        tile.toMap().value(u"tile-data"_s).toMap().value(u"file-data"_s).toMap().value(u"_CFURLString"_s);
    if (location.typeId() != QMetaType::QString)
        return {};
    const QUrl url(location.toString(), QUrl::StrictMode);
    return canonicalPath(url.isValid() && url.scheme() == "file"_L1 ? url.path(QUrl::FullyDecoded) : location.toString());
}

void write(Platform::Dock &dock, const QStringList &favorites)
{
    if (const std::optional<QString> error = dock.setFavorites(favorites))
        throw WriteRefused("The desktop's favorites were not changed: " + error->toStdString() + '.');
}

// The favourites, with the pins of the old defaults file carried over once: the first read
// that finds them appends their ids and takes them out of that file.
std::optional<QStringList> readFavorites(Platform::Dock &dock)
{
    std::optional<QStringList> favorites = dock.favorites();
    if (!favorites)
        return favorites;
    // Reached only with a readable list: old pins are never merged into one that could not be
    // read.
    Platform::UserDefaults legacy(legacyDomain);
    const QVariant tiles = legacy.value(legacyKey);
    if (tiles.typeId() != QMetaType::QVariantList)
        return favorites;
    QStringList carried = *favorites;
    for (const QVariant &tile : tiles.toList()) {
        const QString path = legacyTilePath(tile);
        // Tested against the growing list, not the original, so two old tiles for one shortcut add
        // a single id.
        if (!path.isEmpty() && !carried.contains(desktopFileId(path)))
            carried.append(desktopFileId(path));
    }
    // The new list is written before the old key is removed; in the other order a refused write
    // would lose the old pins.
    try {
        if (carried != *favorites)
            write(dock, carried);
    } catch (const WriteRefused &) {
        return favorites; // tried again next time
    }
    // Also reached when the favourites already held every old pin: the key then goes without a
    // write.
    legacy.remove(legacyKey);
    return carried;
}

} // namespace

// Asks the dock directly and not through readFavorites, so querying the state carries no old pins
// over.
DockState dockState()
{
    Platform::Dock &dock = Platform::Dock::current();
    if (!dock.isAvailable())
        return DockState::noDock;
    return dock.favorites() ? DockState::available : DockState::unreadableList;
}

QString noDockText(VantoLanguage language)
{
    return vantoText(u"This desktop has no dock to pin to."_s, u"Bu masaüstünde sabitlenecek bir dock yok."_s, language);
}

QString stateText(DockState state, VantoLanguage language)
{
    switch (state) {
    case DockState::available:
        return {};
    case DockState::noDock:
        return noDockText(language);
    case DockState::unreadableList:
        return vantoText(u"The dock's favorites cannot be read; they are left as they are."_s,
                         u"Dock'un sık kullanılanlar listesi okunamıyor; olduğu gibi bırakıldı."_s, language);
    }
    return {};
}

// An empty path is not caught here; the callers in this namespace test for it first.
QString desktopFileId(const QString &appPath)
{
    return QFileInfo(Platform::ApplicationRegistry::entryPath(canonicalPath(appPath))).fileName();
}

// Although a query, this can write: its read may carry old pins over. A refusal there is
// swallowed, so it does not surface here as WriteRefused.
bool isPinned(const QString &appPath)
{
    const QString path = canonicalPath(appPath);
    if (path.isEmpty())
        return false;
    const std::optional<QStringList> favorites = readFavorites(Platform::Dock::current());
    return favorites && favorites->contains(desktopFileId(path));
}

// False covers a shortcut that is already pinned, an empty path and an unreadable list alike.
bool addToDock(const QString &appPath) { return addBatchToDock({appPath}) > 0; }

int addBatchToDock(const QStringList &appPaths)
{
    if (appPaths.isEmpty())
        return 0;
    Platform::Dock &dock = Platform::Dock::current();
    std::optional<QStringList> favorites = readFavorites(dock);
    if (!favorites)
        return 0;
    int added = 0;
    for (const QString &appPath : appPaths) {
        const QString path = canonicalPath(appPath);
        // Ids appended earlier in this loop count as pinned: for A, A and B with B already in the
        // list, one id is added and 1 is returned.
        if (path.isEmpty() || favorites->contains(desktopFileId(path)))
            continue;
        favorites->append(desktopFileId(path));
        ++added;
    }
    if (added > 0)
        write(dock, *favorites);
    return added;
}

bool removeFromDock(const QString &appPath)
{
    Platform::Dock &dock = Platform::Dock::current();
    std::optional<QStringList> favorites = readFavorites(dock);
    const QString path = canonicalPath(appPath);
    if (!favorites || path.isEmpty())
        return false;
    // Nothing removed means nothing to write, so the dock's list is left untouched.
    if (favorites->removeAll(desktopFileId(path)) == 0)
        return false;
    write(dock, *favorites);
    return true;
}

} // namespace DockPinService
