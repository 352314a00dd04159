#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"
#include "ParvelCore/Model/ParvelSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

// A save that could not create the folder or write the file; the message is the platform's.
class ParvelStoreError : public std::runtime_error {
public:
    explicit ParvelStoreError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// clones.json, groups.json and settings.json in one root folder. Nothing is kept in memory:
// every load reads the file and every save replaces it whole, atomically. Each instance
// serialises its own loads and saves with one lock; between processes there is no lock, so
// the last save wins.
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

    // Loads never fail: a missing or undecodable file gives the empty list or the default
    // settings, and the file is left alone.
    QList<CloneInstance> loadClones() const;
    QList<CloneWorkspaceGroup> loadGroups() const;
    ParvelSettings loadSettings() const;

    // A save first moves an existing file that does not decode aside as
    // "<name>.corrupt-<UTC timestamp>", so replacing it loses nothing. Throws ParvelStoreError.
    void saveClones(const QList<CloneInstance> &clones);
    void saveGroups(const QList<CloneWorkspaceGroup> &groups);
    void saveSettings(const ParvelSettings &settings);

    // An exact identifier, else an exact name (any letter case), else the first clone whose
    // identifier begins with, or whose name contains, the query. A blank query finds nothing.
    std::optional<CloneInstance> findClone(const QString &query) const;

private:
    QString filePath(const QString &name) const;
    void save(const QString &fileName, const QByteArray &bytes, const std::function<void(const QJsonValue &)> &decode);

    const QString m_rootDirectory;
    const std::optional<QString> m_profilesDirectoryOverride;
    const std::optional<QString> m_runtimeDirectoryOverride;
    mutable std::mutex m_lock;
};
