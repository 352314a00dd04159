#pragma once

#include "VantoKit/Suite/VantoScreenRect.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The task and dock host's live status ("pondrel-live.json"). Only timestamp and senderPID
// are required: a missing or null key reads as its default below, and the reader applies the
// initialiser's clamps; a value of the wrong type, or a frame without one of its four keys,
// still fails the file.
struct PondrelLiveStatus {
    QDateTime timestamp;
    qint32 senderPID = 0;
    qint64 openTodayCount = 0;         // the five counts at least 0
    qint64 completedTodayCount = 0;
    qint64 overdueCount = 0;
    qint64 inProgressCount = 0;
    qint64 plannedMinutesToday = 0;
    qint64 dailyCapacityMinutes = 360; // at least 30
    std::optional<QString> nextBestTaskID;
    std::optional<QString> nextBestTaskTitle;
    qint64 nextBestTaskMinutes = 25;   // at least 5
    std::optional<VantoScreenRect> miniPanelFrame;
    std::optional<VantoScreenRect> studioWindowFrame;
    bool isFocusDockedInside = false;

    static PondrelLiveStatus make(const QDateTime &timestamp, qint32 senderPID, qint64 openTodayCount,
                                  qint64 completedTodayCount, qint64 overdueCount, qint64 inProgressCount,
                                  qint64 plannedMinutesToday, qint64 dailyCapacityMinutes,
                                  const std::optional<QString> &nextBestTaskID,
                                  const std::optional<QString> &nextBestTaskTitle, qint64 nextBestTaskMinutes,
                                  const std::optional<VantoScreenRect> &miniPanelFrame,
                                  const std::optional<VantoScreenRect> &studioWindowFrame, bool isFocusDockedInside);

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static PondrelLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const PondrelLiveStatus &, const PondrelLiveStatus &) = default;
};
