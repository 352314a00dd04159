#include "VantoKit/Suite/PondrelLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include "Platform/Formats/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

PondrelLiveStatus clamped(PondrelLiveStatus status)
{
    for (qint64 *count : {&status.openTodayCount, &status.completedTodayCount, &status.overdueCount,
                          &status.inProgressCount, &status.plannedMinutesToday})
        *count = std::max<qint64>(*count, 0);
    status.dailyCapacityMinutes = std::max<qint64>(status.dailyCapacityMinutes, 30);
    status.nextBestTaskMinutes = std::max<qint64>(status.nextBestTaskMinutes, 5);
    return status;
}

std::optional<VantoScreenRect> frame(const Json::Reader &r, const char16_t *key)
{
    return r.optionalRecord<VantoScreenRect>(key, [key](const Json::Reader &rect) {
        return VantoScreenRect::fromJson(rect.object(), QString::fromUtf16(key));
    });
}

} // namespace

PondrelLiveStatus PondrelLiveStatus::make(const QDateTime &timestamp, qint32 senderPID, qint64 openTodayCount,
                                          qint64 completedTodayCount, qint64 overdueCount, qint64 inProgressCount,
                                          qint64 plannedMinutesToday, qint64 dailyCapacityMinutes,
                                          const std::optional<QString> &nextBestTaskID,
                                          const std::optional<QString> &nextBestTaskTitle, qint64 nextBestTaskMinutes,
                                          const std::optional<VantoScreenRect> &miniPanelFrame,
                                          const std::optional<VantoScreenRect> &studioWindowFrame,
                                          bool isFocusDockedInside)
{
    return clamped({timestamp, senderPID, openTodayCount, completedTodayCount, overdueCount, inProgressCount,
                    plannedMinutesToday, dailyCapacityMinutes, nextBestTaskID, nextBestTaskTitle, nextBestTaskMinutes,
                    miniPanelFrame, studioWindowFrame, isFocusDockedInside});
}

bool PondrelLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject PondrelLiveStatus::toJson() const
{
    Json::Writer writer;
    writer.setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"openTodayCount"_s, openTodayCount)
        .set(u"completedTodayCount"_s, completedTodayCount)
        .set(u"overdueCount"_s, overdueCount)
        .set(u"inProgressCount"_s, inProgressCount)
        .set(u"plannedMinutesToday"_s, plannedMinutesToday)
        .set(u"dailyCapacityMinutes"_s, dailyCapacityMinutes)
        .setOptional(u"nextBestTaskID"_s, nextBestTaskID)
        .setOptional(u"nextBestTaskTitle"_s, nextBestTaskTitle)
        .set(u"nextBestTaskMinutes"_s, nextBestTaskMinutes)
        .set(u"isFocusDockedInside"_s, isFocusDockedInside);
    if (miniPanelFrame)
        writer.set(u"miniPanelFrame"_s, QJsonValue(miniPanelFrame->toJson()));
    if (studioWindowFrame)
        writer.set(u"studioWindowFrame"_s, QJsonValue(studioWindowFrame->toJson()));
    return writer.object();
}

PondrelLiveStatus PondrelLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID"});
    const PondrelLiveStatus defaults;
    return clamped({r.date(u"timestamp", {}),
                    r.int32(u"senderPID"),
                    r.integer(u"openTodayCount", defaults.openTodayCount),
                    r.integer(u"completedTodayCount", defaults.completedTodayCount),
                    r.integer(u"overdueCount", defaults.overdueCount),
                    r.integer(u"inProgressCount", defaults.inProgressCount),
                    r.integer(u"plannedMinutesToday", defaults.plannedMinutesToday),
                    r.integer(u"dailyCapacityMinutes", defaults.dailyCapacityMinutes),
                    r.optionalString(u"nextBestTaskID"),
                    r.optionalString(u"nextBestTaskTitle"),
                    r.integer(u"nextBestTaskMinutes", defaults.nextBestTaskMinutes),
                    frame(r, u"miniPanelFrame"),
                    frame(r, u"studioWindowFrame"),
                    r.boolean(u"isFocusDockedInside", defaults.isFocusDockedInside)});
}
