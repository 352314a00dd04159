/*
 * Builds, reads and writes the status of the task and dock host. make and fromJson both finish in
 * clamped, so the counts and minutes obey the same lower limits whichever way a record arises. The
 * two window frames are optional nested records, handled after the plain fields of plannerKeys.
 * toJson does not clamp.
 */
#include "VantoKit/Suite/PondrelLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include "Platform/Formats/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The window frames, records read with their own context, follow the list by hand.
const auto plannerKeys = [](auto &p, auto &&field) {
    field(u"timestamp"_s, p.timestamp);
    field(u"senderPID"_s, p.senderPID);
    field(u"openTodayCount"_s, p.openTodayCount);
    field(u"completedTodayCount"_s, p.completedTodayCount);
    field(u"overdueCount"_s, p.overdueCount);
    field(u"inProgressCount"_s, p.inProgressCount);
    field(u"plannedMinutesToday"_s, p.plannedMinutesToday);
    field(u"dailyCapacityMinutes"_s, p.dailyCapacityMinutes);
    field(u"nextBestTaskID"_s, p.nextBestTaskID);
    field(u"nextBestTaskTitle"_s, p.nextBestTaskTitle);
    field(u"nextBestTaskMinutes"_s, p.nextBestTaskMinutes);
    field(u"isFocusDockedInside"_s, p.isFocusDockedInside);
};

PondrelLiveStatus clamped(PondrelLiveStatus status)
{
    // The pointers refer to this function's own copy, so the caller's record stays as it was. A
    // count of -10 becomes 0.
    for (qint64 *count : {&status.openTodayCount, &status.completedTodayCount, &status.overdueCount,
                          &status.inProgressCount, &status.plannedMinutesToday})
        *count = std::max<qint64>(*count, 0);
    // The lower limit is not the default: a missing capacity reads as 360, while a written 0 is
    // raised to 30. In the same way nextBestTaskMinutes is 25 when missing and 5 when written as
    // 0.
    status.dailyCapacityMinutes = std::max<qint64>(status.dailyCapacityMinutes, 30);
    status.nextBestTaskMinutes = std::max<qint64>(status.nextBestTaskMinutes, 5);
    return status;
}

// Reads one optional frame. The key serves twice, to find the record and as the context for
// decoding it, and it must end in a zero character because fromUtf16 is given no length.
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
    // The frames stand before isFocusDockedInside, as in the declaration; plannerKeys cannot serve
    // as a guide to the order because it leaves them out.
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
    plannerKeys(*this, Json::FieldWriter{writer});
    // Each frame is written only if it is there, so an absent one leaves no key behind.
    if (miniPanelFrame)
        writer.set(u"miniPanelFrame"_s, QJsonValue(miniPanelFrame->toJson()));
    if (studioWindowFrame)
        writer.set(u"studioWindowFrame"_s, QJsonValue(studioWindowFrame->toJson()));
    return writer.object();
}

PondrelLiveStatus PondrelLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    // The frames and the other fields may be missing, but freshness cannot be judged without a
    // time and a sender.
    r.require({u"timestamp", u"senderPID"});
    PondrelLiveStatus status = Json::readFields<PondrelLiveStatus>(r, plannerKeys);
    // The frames must be set before the return, since clamped copies the status and hands back
    // that copy.
    status.miniPanelFrame = frame(r, u"miniPanelFrame");
    status.studioWindowFrame = frame(r, u"studioWindowFrame");
    return clamped(status);
}
