/*
 * Converts the process killer's status to a JSON object and back, with processKeys as the one list
 * that both directions walk. fromJson checks that the required keys are present before it reads
 * any field. isFresh passes the record's own timestamp and sender to the check the suite's
 * statuses share.
 */
#include "VantoKit/Suite/DravonLiveStatus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

const auto processKeys = [](auto &d, auto &&field) {
    field(u"timestamp"_s, d.timestamp);
    field(u"senderPID"_s, d.senderPID);
    field(u"totalProcessCount"_s, d.totalProcessCount);
    field(u"unresponsiveCount"_s, d.unresponsiveCount);
    field(u"problematicCount"_s, d.problematicCount);
    field(u"unresponsiveAppNames"_s, d.unresponsiveAppNames);
    field(u"memoryLeakCount"_s, d.memoryLeakCount);
    field(u"autoFrozenPIDs"_s, d.autoFrozenPIDs);
    field(u"activeFocusProfileName"_s, d.activeFocusProfileName);
    field(u"reclaimedFocusBytes"_s, d.reclaimedFocusBytes);
    field(u"listeningPortCount"_s, d.listeningPortCount);
};

} // namespace

bool DravonLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return VantoSuiteLiveness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

QJsonObject DravonLiveStatus::toJson() const { return Json::writeFields(*this, processKeys); }

DravonLiveStatus DravonLiveStatus::fromJson(const QJsonValue &value)
{
    const Json::Reader r = Json::Reader::of(value);
    // activeFocusProfileName is not in this list, so an object without it gets past this check. A
    // new required field has to be added here as well as to processKeys.
    r.require({u"timestamp", u"senderPID", u"totalProcessCount", u"unresponsiveCount", u"problematicCount",
               u"unresponsiveAppNames", u"memoryLeakCount", u"autoFrozenPIDs", u"reclaimedFocusBytes",
               u"listeningPortCount"});
    return Json::readFields<DravonLiveStatus>(r, processKeys);
}
