#pragma once

#include <QJsonObject>
#include <QString>

// One application row of the audio mixer's live status. Every key is required.
struct CorvathAudioAppItem {
    // Unique within one status.
    QString id;
    QString bundleID;
    QString appName;
    bool isPlayingAudio = false;
    bool isMuted = false;
    // 0 to 2.
    double volume = 0;
    // Not below 0.
    float rmsLevel = 0;

    // volume within 0 to 2, rmsLevel at least 0 (not a number: 0).
    static CorvathAudioAppItem make(const QString &id, const QString &bundleID, const QString &appName,
                                    bool isPlayingAudio, bool isMuted, double volume, float rmsLevel);

    QJsonObject toJson() const;
    // Throws Json::DecodeError; clamps nothing.
    static CorvathAudioAppItem fromJson(const QJsonValue &value, const QString &context = {});

    friend bool operator==(const CorvathAudioAppItem &, const CorvathAudioAppItem &) = default;
};
