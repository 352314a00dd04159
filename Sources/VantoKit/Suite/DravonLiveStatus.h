#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The process killer's live status ("dravon-live.json"). Every key but
// activeFocusProfileName is required; nothing is clamped.
struct DravonLiveStatus {
    QDateTime timestamp;
    qint32 senderPID = 0;
    qint64 totalProcessCount = 0;
    qint64 unresponsiveCount = 0;
    qint64 problematicCount = 0;
    QStringList unresponsiveAppNames;
    qint64 memoryLeakCount = 0;
    QList<qint32> autoFrozenPIDs;
    std::optional<QString> activeFocusProfileName;
    qint64 reclaimedFocusBytes = 0;
    qint64 listeningPortCount = 0;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static DravonLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const DravonLiveStatus &, const DravonLiveStatus &) = default;
};
