#include "VantoKit/Suite/DunmarrowLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

DunmarrowLiveStatus bounded(DunmarrowLiveStatus status)
{
    status.remainingSeconds = std::max<qint64>(status.remainingSeconds, 0);
    status.totalSeconds = std::max<qint64>(status.totalSeconds, 1);
    status.lockedAppsCount = std::max<qint64>(status.lockedAppsCount, 0);
    status.blockedDomainsCount = std::max<qint64>(status.blockedDomainsCount, 0);
    status.focusScorePercent = std::clamp<qint64>(status.focusScorePercent, 0, 100);
    status.completedSessionsToday = std::max<qint64>(status.completedSessionsToday, 0);
    status.currentStreakDays = std::max<qint64>(status.currentStreakDays, 0);
    status.todayProductiveSeconds = VantoSuiteRecordCoding::atLeast(status.todayProductiveSeconds, 0);
    return status;
}

} // namespace

DunmarrowLiveStatus DunmarrowLiveStatus::make(
    const QDateTime &timestamp, qint32 senderPID, bool isRunning, bool isBreak, const QString &sessionModeRaw,
    qint64 remainingSeconds, qint64 totalSeconds, const QString &currentIntention,
    const std::optional<QString> &activeTaskID, const std::optional<QString> &activeTaskTitle,
    const std::optional<QString> &activeProjectName, bool isShieldActive, qint64 lockedAppsCount,
    qint64 blockedDomainsCount, bool isStrictMode, bool isAmbientPlaying, qint64 focusScorePercent,
    qint64 completedSessionsToday, qint64 currentStreakDays, double todayProductiveSeconds, bool isDockedInsidePondrel)
{
    return bounded({timestamp, senderPID, isRunning, isBreak, sessionModeRaw, remainingSeconds, totalSeconds,
                    currentIntention, activeTaskID, activeTaskTitle, activeProjectName, isShieldActive,
                    lockedAppsCount, blockedDomainsCount, isStrictMode, isAmbientPlaying, focusScorePercent,
                    completedSessionsToday, currentStreakDays, todayProductiveSeconds, isDockedInsidePondrel});
}

double DunmarrowLiveStatus::progress() const
{
    return VantoSuiteRecordCoding::clamp(1.0 - double(remainingSeconds) / double(std::max<qint64>(totalSeconds, 1)), 0, 1);
}

bool DunmarrowLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject DunmarrowLiveStatus::toJson() const
{
    return Json::Writer()
        .setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"isRunning"_s, isRunning)
        .set(u"isBreak"_s, isBreak)
        .set(u"sessionModeRaw"_s, sessionModeRaw)
        .set(u"remainingSeconds"_s, remainingSeconds)
        .set(u"totalSeconds"_s, totalSeconds)
        .set(u"currentIntention"_s, currentIntention)
        .setOptional(u"activeTaskID"_s, activeTaskID)
        .setOptional(u"activeTaskTitle"_s, activeTaskTitle)
        .setOptional(u"activeProjectName"_s, activeProjectName)
        .set(u"isShieldActive"_s, isShieldActive)
        .set(u"lockedAppsCount"_s, lockedAppsCount)
        .set(u"blockedDomainsCount"_s, blockedDomainsCount)
        .set(u"isStrictMode"_s, isStrictMode)
        .set(u"isAmbientPlaying"_s, isAmbientPlaying)
        .set(u"focusScorePercent"_s, focusScorePercent)
        .set(u"completedSessionsToday"_s, completedSessionsToday)
        .set(u"currentStreakDays"_s, currentStreakDays)
        .set(u"todayProductiveSeconds"_s, todayProductiveSeconds)
        .set(u"isDockedInsidePondrel"_s, isDockedInsidePondrel)
        .object();
}

DunmarrowLiveStatus DunmarrowLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID"});
    const DunmarrowLiveStatus defaults;
    return bounded({r.date(u"timestamp", {}),
                    r.int32(u"senderPID"),
                    r.boolean(u"isRunning", defaults.isRunning),
                    r.boolean(u"isBreak", defaults.isBreak),
                    r.string(u"sessionModeRaw", defaults.sessionModeRaw),
                    r.integer(u"remainingSeconds", defaults.remainingSeconds),
                    r.integer(u"totalSeconds", defaults.totalSeconds),
                    r.string(u"currentIntention", defaults.currentIntention),
                    r.optionalString(u"activeTaskID"),
                    r.optionalString(u"activeTaskTitle"),
                    r.optionalString(u"activeProjectName"),
                    r.boolean(u"isShieldActive", defaults.isShieldActive),
                    r.integer(u"lockedAppsCount", defaults.lockedAppsCount),
                    r.integer(u"blockedDomainsCount", defaults.blockedDomainsCount),
                    r.boolean(u"isStrictMode", defaults.isStrictMode),
                    r.boolean(u"isAmbientPlaying", defaults.isAmbientPlaying),
                    r.integer(u"focusScorePercent", defaults.focusScorePercent),
                    r.integer(u"completedSessionsToday", defaults.completedSessionsToday),
                    r.integer(u"currentStreakDays", defaults.currentStreakDays),
                    r.number(u"todayProductiveSeconds", defaults.todayProductiveSeconds),
                    r.boolean(u"isDockedInsidePondrel", defaults.isDockedInsidePondrel)});
}
