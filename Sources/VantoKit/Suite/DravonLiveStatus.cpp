#include "VantoKit/Suite/DravonLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

bool DravonLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject DravonLiveStatus::toJson() const
{
    return Json::Writer()
        .setDate(u"timestamp"_s, timestamp)
        .set(u"senderPID"_s, senderPID)
        .set(u"totalProcessCount"_s, totalProcessCount)
        .set(u"unresponsiveCount"_s, unresponsiveCount)
        .set(u"problematicCount"_s, problematicCount)
        .set(u"unresponsiveAppNames"_s, unresponsiveAppNames)
        .set(u"memoryLeakCount"_s, memoryLeakCount)
        .set(u"autoFrozenPIDs"_s, autoFrozenPIDs)
        .setOptional(u"activeFocusProfileName"_s, activeFocusProfileName)
        .set(u"reclaimedFocusBytes"_s, reclaimedFocusBytes)
        .set(u"listeningPortCount"_s, listeningPortCount)
        .object();
}

DravonLiveStatus DravonLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    r.require({u"timestamp", u"senderPID", u"totalProcessCount", u"unresponsiveCount", u"problematicCount",
               u"unresponsiveAppNames", u"memoryLeakCount", u"autoFrozenPIDs", u"reclaimedFocusBytes",
               u"listeningPortCount"});
    return {r.date(u"timestamp", {}),           r.int32(u"senderPID"),
            r.integer(u"totalProcessCount"),    r.integer(u"unresponsiveCount"),
            r.integer(u"problematicCount"),     r.stringList(u"unresponsiveAppNames"),
            r.integer(u"memoryLeakCount"),      r.int32List(u"autoFrozenPIDs"),
            r.optionalString(u"activeFocusProfileName"), r.integer(u"reclaimedFocusBytes"),
            r.integer(u"listeningPortCount")};
}
