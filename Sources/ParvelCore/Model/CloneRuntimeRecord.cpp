/*
 * Converts a runtime record to and from JSON through one key list used in both directions, so the
 * two cannot disagree on a name.
 */
#include "ParvelCore/Model/CloneRuntimeRecord.h"

using namespace Qt::StringLiterals;

namespace {

const auto runtimeRecordKeys = [](auto &r, auto &&field) {
    field(u"cloneID"_s, r.cloneID);
    field(u"launcherPID"_s, r.launcherPID);
    field(u"childPID"_s, r.childPID);
    field(u"startedAt"_s, r.startedAt);
    field(u"restartCount"_s, r.restartCount);
    field(u"launcherStart"_s, r.launcherStart);
    field(u"childStart"_s, r.childStart);
};

} // namespace

CloneRuntimeRecord CloneRuntimeRecord::fromJson(const Json::Reader &r)
{
    // Names the keys a record must have; childPID and both start marks are left out because a
    // record may lack them.
    r.require({u"cloneID", u"launcherPID", u"startedAt", u"restartCount"});
    return Json::readFields<CloneRuntimeRecord>(r, runtimeRecordKeys);
}

QJsonObject CloneRuntimeRecord::toJson() const
{
    return Json::writeFields(*this, runtimeRecordKeys);
}
