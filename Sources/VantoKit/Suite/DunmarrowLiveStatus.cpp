/*
 * Builds, reads and writes the focus timer's status and works out how much of the session is
 * spent. Both ways of getting a record, make from arguments and fromJson from a file, end in
 * bounded, so the two give the same ranges. The fields are public and can be changed afterwards,
 * which is why progress guards its own division. toJson writes the fields as they stand.
 */
#include "VantoKit/Suite/DunmarrowLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include "Platform/Formats/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const auto focusKeys = [](auto &d, auto &&field) {
    field(u"timestamp"_s, d.timestamp);
    field(u"senderPID"_s, d.senderPID);
    field(u"isRunning"_s, d.isRunning);
    field(u"isBreak"_s, d.isBreak);
    field(u"sessionModeRaw"_s, d.sessionModeRaw);
    field(u"remainingSeconds"_s, d.remainingSeconds);
    field(u"totalSeconds"_s, d.totalSeconds);
    field(u"currentIntention"_s, d.currentIntention);
    field(u"activeTaskID"_s, d.activeTaskID);
    field(u"activeTaskTitle"_s, d.activeTaskTitle);
    field(u"activeProjectName"_s, d.activeProjectName);
    field(u"isShieldActive"_s, d.isShieldActive);
    field(u"lockedAppsCount"_s, d.lockedAppsCount);
    field(u"blockedDomainsCount"_s, d.blockedDomainsCount);
    field(u"isStrictMode"_s, d.isStrictMode);
    field(u"isAmbientPlaying"_s, d.isAmbientPlaying);
    field(u"focusScorePercent"_s, d.focusScorePercent);
    field(u"completedSessionsToday"_s, d.completedSessionsToday);
    field(u"currentStreakDays"_s, d.currentStreakDays);
    field(u"todayProductiveSeconds"_s, d.todayProductiveSeconds);
    field(u"isDockedInsidePondrel"_s, d.isDockedInsidePondrel);
};

// Works on its own copy and returns it, correcting each number separately. remainingSeconds is not
// compared with totalSeconds, so 1800 left of 1500 passes through unchanged.
DunmarrowLiveStatus bounded(DunmarrowLiveStatus status)
{
    status.remainingSeconds = std::max<qint64>(status.remainingSeconds, 0);
    status.totalSeconds = std::max<qint64>(status.totalSeconds, 1);
    status.lockedAppsCount = std::max<qint64>(status.lockedAppsCount, 0);
    status.blockedDomainsCount = std::max<qint64>(status.blockedDomainsCount, 0);
    status.focusScorePercent = std::clamp<qint64>(status.focusScorePercent, 0, 100);
    status.completedSessionsToday = std::max<qint64>(status.completedSessionsToday, 0);
    status.currentStreakDays = std::max<qint64>(status.currentStreakDays, 0);
    // A double may be not a number, and std::max would hand such a first argument back because its
    // comparison is false; hence atLeast here.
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
    // The values are matched to the members by position, so this order must follow the
    // declaration. Two neighbouring flags or counts swapped by mistake would still compile.
    return bounded({timestamp, senderPID, isRunning, isBreak, sessionModeRaw, remainingSeconds, totalSeconds,
                    currentIntention, activeTaskID, activeTaskTitle, activeProjectName, isShieldActive,
                    lockedAppsCount, blockedDomainsCount, isStrictMode, isAmbientPlaying, focusScorePercent,
                    completedSessionsToday, currentStreakDays, todayProductiveSeconds, isDockedInsidePondrel});
}

double DunmarrowLiveStatus::progress() const
{
    // With 300 of 1500 seconds left this gives 1 - 0.2 = 0.8. With 1800 left it comes to -0.2,
    // which the clamp raises to 0. The divisor is at least 1 even if totalSeconds was set to 0
    // after the record was built.
    return VantoSuiteRecordCoding::clamp(1.0 - double(remainingSeconds) / double(std::max<qint64>(totalSeconds, 1)), 0, 1);
}

bool DunmarrowLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject DunmarrowLiveStatus::toJson() const { return Json::writeFields(*this, focusKeys); }

DunmarrowLiveStatus DunmarrowLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    // isFresh needs these two, and their defaults, a null date and PID 0, describe no real sender.
    r.require({u"timestamp", u"senderPID"});
    // Bounding comes after the defaults are in place: a missing totalSeconds stays 1500, while a
    // written 0 becomes 1.
    return bounded(Json::readFields<DunmarrowLiveStatus>(r, focusKeys));
}
