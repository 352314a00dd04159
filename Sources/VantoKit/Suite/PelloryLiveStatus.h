#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The music player's live status ("pellory-live.json"). Every key is required.
struct PelloryLiveStatus {
    QDateTime timestamp;
    qint32 senderPID = 0;
    QString title;
    QString artist;
    QString album;
    QString qualityBadge;
    bool isPlaying = false;
    double elapsedSeconds = 0;
    double durationSeconds = 0;
    // 0 to 1.
    double volume = 0;

    // elapsedSeconds and durationSeconds at least 0, volume within 0 to 1 (not a number: 0).
    static PelloryLiveStatus make(const QDateTime &timestamp, qint32 senderPID, const QString &title,
                                  const QString &artist, const QString &album, const QString &qualityBadge,
                                  bool isPlaying, double elapsedSeconds, double durationSeconds, double volume);

    // elapsed over duration within 0 to 1; 0 without a duration.
    double progress() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError; clamps nothing.
    static PelloryLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const PelloryLiveStatus &, const PelloryLiveStatus &) = default;
};
