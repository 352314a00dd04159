#pragma once

#include "Platform/Files/SecurityScope.h"
#include "Platform/System/UserDefaults.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

// Folders the user chose, remembered as bookmarks in the user defaults (one dictionary under
// the given key, from normalised path to bookmark data) so that access to them can be
// started again in later runs. Stale bookmarks are renewed while they are resolved. Paths
// are normalised by expanding "~" and resolving "." and ".." without following links. Any
// thread may use the store.
class VantoSecurityBookmarkStore {
public:
    VantoSecurityBookmarkStore(QString storageKey, Platform::UserDefaults defaults,
                               Platform::SecurityScope &scope = Platform::SecurityScope::system());

    // Throws Platform::FileBookmark::Error when no bookmark can be made (the folder is gone).
    void saveBookmark(const QString &url);
    bool hasBookmark(const QString &path) const;
    // Sorted ascending.
    QStringList savedPaths() const;
    // Nothing when there is no entry or it no longer leads anywhere.
    std::optional<QString> resolveBookmark(const QString &path);
    // The entries that resolve, sorted by path. Broken entries stay stored.
    QStringList resolveAllBookmarks();

    // The resolved folder, also when access could not be started (it is then not recorded).
    std::optional<QString> startAccessing(const QString &path);
    // Every resolved folder, sorted by path, whether access started now, was on already or
    // failed to start.
    QStringList startAccessingAllSavedBookmarks();
    void stopAccessing(const QString &path);
    void stopAccessingAll();
    // Stops access and deletes the entry, stored under the path as given or normalised.
    void removeBookmark(const QString &path);

    // Runs `body` with access to `url`; access that was started is stopped afterwards, also
    // when the body throws. Leaves the store's own record of active folders alone.
    template <class Body>
    auto withScopedAccess(const QString &url, Body &&body) -> decltype(body())
    {
        const bool started = m_scope.startAccessing(url);
        struct Stop {
            Platform::SecurityScope &scope;
            const QString &url;
            bool started;
            ~Stop()
            {
                if (started)
                    scope.stopAccessing(url);
            }
        } stop{m_scope, url, started};
        return std::forward<Body>(body)();
    }

    static QString normalizedPath(const QString &path);

private:
    QVariantMap storedBookmarks() const;
    void storeBookmark(const QString &path, const QByteArray &data);
    std::optional<QString> resolveAndRefresh(const QByteArray &data);

    const QString m_storageKey;
    Platform::UserDefaults m_defaults;
    Platform::SecurityScope &m_scope;
    mutable QMutex m_lock;
    QMap<QString, QString> m_activeScopedURLs;
};
