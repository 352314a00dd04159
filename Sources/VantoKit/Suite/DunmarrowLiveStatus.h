#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The focus timer's live status ("dunmarrow-live.json"). Only timestamp and senderPID are
// required: a missing or null key reads as its default below, and the reader applies the
// initialiser's clamps; a value of the wrong type still fails the file.
struct DunmarrowLiveStatus {
    QDateTime timestamp;
    qint32 senderPID = 0;
    bool isRunning = false;
    bool isBreak = false;
    QString sessionModeRaw = QStringLiteral("pomodoro25");
    // At least 0.
    qint64 remainingSeconds = 1500;
    // At least 1.
    qint64 totalSeconds = 1500;
    QString currentIntention;
    std::optional<QString> activeTaskID;
    std::optional<QString> activeTaskTitle;
    std::optional<QString> activeProjectName;
    bool isShieldActive = false;
    qint64 lockedAppsCount = 0;           // at least 0
    qint64 blockedDomainsCount = 0;       // at least 0
    bool isStrictMode = false;
    bool isAmbientPlaying = false;
    qint64 focusScorePercent = 0;         // 0 to 100
    qint64 completedSessionsToday = 0;    // at least 0
    qint64 currentStreakDays = 0;         // at least 0
    double todayProductiveSeconds = 0;    // at least 0 (not a number: 0)
    bool isDockedInsidePondrel = false;

    static DunmarrowLiveStatus make(const QDateTime &timestamp, qint32 senderPID, bool isRunning, bool isBreak,
                                    const QString &sessionModeRaw, qint64 remainingSeconds, qint64 totalSeconds,
                                    const QString &currentIntention, const std::optional<QString> &activeTaskID,
                                    const std::optional<QString> &activeTaskTitle,
                                    const std::optional<QString> &activeProjectName, bool isShieldActive,
                                    qint64 lockedAppsCount, qint64 blockedDomainsCount, bool isStrictMode,
                                    bool isAmbientPlaying, qint64 focusScorePercent, qint64 completedSessionsToday,
                                    qint64 currentStreakDays, double todayProductiveSeconds, bool isDockedInsidePondrel);

    // The share of the session already spent, 0 to 1.
    double progress() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static DunmarrowLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const DunmarrowLiveStatus &, const DunmarrowLiveStatus &) = default;
};
