#pragma once

#include "VantoKit/Suite/CorvathAudioAppItem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// The audio mixer's live status ("corvath-live.json"). Every key is required.
struct CorvathLiveStatus {
    QDateTime timestamp;
    qint32 senderPID = 0;
    // 0 to 1.
    double masterVolume = 0;
    QString outputDeviceName;
    // In the mixer's order.
    QList<CorvathAudioAppItem> channels;

    // masterVolume within 0 to 1 (not a number: 0).
    static CorvathLiveStatus make(const QDateTime &timestamp, qint32 senderPID, double masterVolume,
                                  const QString &outputDeviceName, const QList<CorvathAudioAppItem> &channels);

    // Rows playing and not muted.
    qint64 activePlayingCount() const;
    // Rows muted, playing or not.
    qint64 mutedCount() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError; clamps nothing.
    static CorvathLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const CorvathLiveStatus &, const CorvathLiveStatus &) = default;
};
