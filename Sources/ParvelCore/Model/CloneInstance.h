#pragma once

#include "ParvelCore/Model/CloneHotkeyConfig.h"
#include "ParvelCore/Model/CloneLaunchConfig.h"
#include "ParvelCore/Model/DetectedAppEngine.h"

#include <QDateTime>

// One clone as stored in clones.json. Members have the values that decoding gives missing
// keys, except that sourceAppName follows the decoded name, and a fresh id and creation time:
// decoding gives a missing or null id the nil id, for the store to give it one.
struct CloneInstance : CloneLaunchOptions {
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("Cloned App");
    CloneKind kind = CloneKind::appInstance;
    QString sourceAppName = QStringLiteral("Cloned App");
    QString sourceAppPath;
    QString sourceBundleIdentifier;
    DetectedAppEngine detectedEngine = DetectedAppEngine::nativeMacOS;
    IsolationStrategy strategy = IsolationStrategy::homeOverride;
    std::optional<QString> webURL;
    QString shortcutBundlePath;
    QString shortcutBundleIdentifier;
    QString profileDirectoryPath;
    QString previewIconPath;
    std::optional<CloneHotkeyConfig> globalHotkey;
    bool isFavorite = false;
    bool launchAtStartup = false;
    QString notes;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> lastLaunchedAt;
    qint64 launchCount = 0;

    // The configuration its shortcut carries: copied fields and options, nothing checked or derived.
    CloneLaunchConfig makeLaunchConfig(const QString &runtimeDirectoryPath) const;

    // Dates are whole-second ISO 8601 texts.
    static CloneInstance fromJson(const Json::Reader &reader);
    // The same, but a launch option or the hot key that does not decode keeps its default and
    // its error is added to `defaulted`: how the store reads its records.
    static CloneInstance fromJsonDefaultingOptions(const Json::Reader &reader, QStringList &defaulted);
    // Only the record's own keys: its launch options and hot key keep their defaults, unread.
    // For showing a list at a fraction of the cost; never for saving.
    static CloneInstance fromJsonOwnFields(const Json::Reader &reader);
    // Only the id and the shortcut's bundle identifier, all that tells which processes may be
    // the clone's; everything else at its default. Throws like fromJsonOwnFields.
    static CloneInstance fromJsonIdentity(const Json::Reader &reader);
    QJsonObject toJson() const;
    // The fields, in their JSON form, whose values differ from `base` to `edited`; a field
    // `edited` leaves out is null.
    static QJsonObject changedFields(const CloneInstance &base, const CloneInstance &edited);
    // This record with those fields set (a null one unset).
    CloneInstance withFields(const QJsonObject &fields) const;

    bool operator==(const CloneInstance &) const = default;
};
