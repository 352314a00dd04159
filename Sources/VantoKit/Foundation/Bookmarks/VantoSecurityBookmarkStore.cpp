/*
 * Keeps folder bookmarks in one user-defaults dictionary and, in memory, a map of the folders
 * whose scoped access is on. Saving and renewing both write through storeBookmark. Starting access
 * leads from a path through its stored data and resolveAndRefresh to the security scope, while
 * stopping needs the map alone. m_lock guards the dictionary's read-modify-write and the map; it
 * is not recursive, so it is released before calls that take it again, and it is not held during
 * bookmark or scope calls.
 */
#include "VantoKit/Foundation/Bookmarks/VantoSecurityBookmarkStore.h"

#include "Platform/Files/FileBookmark.h"
#include "Platform/Files/Folders.h"

#include <algorithm>

VantoSecurityBookmarkStore::VantoSecurityBookmarkStore(QString storageKey, Platform::UserDefaults defaults,
                                                       Platform::SecurityScope &scope)
    : m_storageKey(std::move(storageKey))
    , m_defaults(std::move(defaults))
    , m_scope(scope)
{
}

QString VantoSecurityBookmarkStore::normalizedPath(const QString &path)
{
    return Platform::standardizedPath(Platform::expandTilde(path));
}

// Called with the lock held. A value of any other shape reads as no bookmarks at all.
QVariantMap VantoSecurityBookmarkStore::storedBookmarks() const
{
    const QVariant value = m_defaults.value(m_storageKey);
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap bookmarks = value.toMap();
    // One entry that is not a byte array empties the whole result, so callers can use
    // toByteArray() without checking again.
    for (const QVariant &data : bookmarks)
        if (data.typeId() != QMetaType::QByteArray)
            return {};
    return bookmarks;
}

void VantoSecurityBookmarkStore::storeBookmark(const QString &path, const QByteArray &data)
{
    // Held across read, change and write, so two threads saving different folders both keep their
    // entries.
    QMutexLocker locker(&m_lock);
    QVariantMap bookmarks = storedBookmarks();
    bookmarks.insert(path, data);
    m_defaults.setValue(m_storageKey, bookmarks);
}

void VantoSecurityBookmarkStore::saveBookmark(const QString &url)
{
    // A URL: standardised, but a "~" in it is a real name.
    const QString path = Platform::standardizedPath(url);
    // The bookmark is made before storeBookmark runs, so a throw from create leaves the stored
    // dictionary as it was.
    storeBookmark(path, Platform::FileBookmark::create(path));
}

bool VantoSecurityBookmarkStore::hasBookmark(const QString &path) const
{
    QMutexLocker locker(&m_lock);
    return storedBookmarks().contains(normalizedPath(path));
}

QStringList VantoSecurityBookmarkStore::savedPaths() const
{
    QMutexLocker locker(&m_lock);
    return storedBookmarks().keys(); // QMap keys come sorted
}

// Must be called without the lock, because renewing goes through storeBookmark, which takes it. A
// failed renewal still returns the resolved path.
std::optional<QString> VantoSecurityBookmarkStore::resolveAndRefresh(const QByteArray &data)
{
    const std::optional<Platform::FileBookmark::Resolution> resolution = Platform::FileBookmark::resolve(data);
    if (!resolution)
        return std::nullopt;
    if (resolution->isStale) {
        // Renewed under the folder's present path; an entry under an old path stays.
        try {
            const QString path = Platform::standardizedPath(resolution->path);
            storeBookmark(path, Platform::FileBookmark::create(path));
        } catch (const Platform::FileBookmark::Error &) {
            // Kept as it is; the next resolution tries again.
        }
    }
    return resolution->path;
}

std::optional<QString> VantoSecurityBookmarkStore::resolveBookmark(const QString &path)
{
    QByteArray data;
    {
        // The lock covers just the lookup; the data is copied out because resolveAndRefresh needs
        // the lock free.
        QMutexLocker locker(&m_lock);
        const QVariantMap bookmarks = storedBookmarks();
        const auto entry = bookmarks.constFind(normalizedPath(path));
        if (entry == bookmarks.constEnd())
            return std::nullopt;
        data = entry->toByteArray();
    }
    return resolveAndRefresh(data);
}

QStringList VantoSecurityBookmarkStore::resolveAllBookmarks()
{
    QVariantMap bookmarks;
    {
        QMutexLocker locker(&m_lock);
        bookmarks = storedBookmarks();
    }
    QStringList resolved;
    for (const QVariant &data : std::as_const(bookmarks))
        if (const std::optional<QString> path = resolveAndRefresh(data.toByteArray()))
            resolved << *path;
    std::sort(resolved.begin(), resolved.end());
    return resolved;
}

std::optional<QString> VantoSecurityBookmarkStore::startAccessing(const QString &path)
{
    const QString key = normalizedPath(path);
    {
        QMutexLocker locker(&m_lock);
        // A folder already on gives its recorded path, without another start that would need its
        // own stop.
        if (const auto active = m_activeScopedURLs.constFind(key); active != m_activeScopedURLs.constEnd())
            return *active;
    }
    const std::optional<QString> resolved = resolveBookmark(key);
    if (resolved && m_scope.startAccessing(*resolved)) {
        QMutexLocker locker(&m_lock);
        // The value is the path the scope was given, since the stop must name the same one: for an
        // entry under /a/Old whose folder moved to /a/New, the key is /a/Old and the value /a/New.
        m_activeScopedURLs.insert(key, *resolved);
    }
    return resolved;
}

QStringList VantoSecurityBookmarkStore::startAccessingAllSavedBookmarks()
{
    const QStringList resolved = resolveAllBookmarks();
    for (const QString &url : resolved) {
        // Keyed by where the folder is now, not by its stored key: that moved folder is recorded
        // here under /a/New, and stopAccessing finds it by that path.
        const QString key = Platform::standardizedPath(url);
        {
            QMutexLocker locker(&m_lock);
            if (m_activeScopedURLs.contains(key))
                continue;
        }
        if (m_scope.startAccessing(url)) {
            QMutexLocker locker(&m_lock);
            m_activeScopedURLs.insert(key, url);
        }
    }
    return resolved;
}

void VantoSecurityBookmarkStore::stopAccessing(const QString &path)
{
    std::optional<QString> url;
    {
        QMutexLocker locker(&m_lock);
        if (const auto active = m_activeScopedURLs.constFind(normalizedPath(path)); active != m_activeScopedURLs.constEnd()) {
            url = *active;
            m_activeScopedURLs.erase(active);
        }
    }
    if (url)
        m_scope.stopAccessing(*url);
}

void VantoSecurityBookmarkStore::stopAccessingAll()
{
    QList<QString> urls;
    {
        QMutexLocker locker(&m_lock);
        // Taken and cleared under one lock, so a concurrent stop cannot release the same entry
        // again.
        urls = m_activeScopedURLs.values();
        m_activeScopedURLs.clear();
    }
    for (const QString &url : std::as_const(urls))
        m_scope.stopAccessing(url);
}

void VantoSecurityBookmarkStore::removeBookmark(const QString &path)
{
    // Comes before the locker, since stopAccessing takes the same lock.
    stopAccessing(path);
    QMutexLocker locker(&m_lock);
    QVariantMap bookmarks = storedBookmarks();
    bookmarks.remove(path);
    bookmarks.remove(normalizedPath(path));
    m_defaults.setValue(m_storageKey, bookmarks);
}
