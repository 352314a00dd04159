#include "ParvelCore/Model/CloneRuntimeRecord.h"

using namespace Qt::StringLiterals;

CloneRuntimeRecord CloneRuntimeRecord::fromJson(const Json::Reader &r)
{
    r.require({u"cloneID", u"launcherPID", u"startedAt", u"restartCount"});
    return {r.uuid(u"cloneID"), r.int32(u"launcherPID"), r.optionalInt32(u"childPID"), r.date(u"startedAt", {}),
            r.integer(u"restartCount")};
}

QJsonObject CloneRuntimeRecord::toJson() const
{
    Json::Writer w;
    w.set(u"cloneID"_s, cloneID)
        .set(u"launcherPID"_s, launcherPID)
        .setDate(u"startedAt"_s, startedAt)
        .set(u"restartCount"_s, restartCount);
    if (childPID)
        w.set(u"childPID"_s, *childPID);
    return w.object();
}
