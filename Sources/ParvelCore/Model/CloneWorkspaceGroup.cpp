#include "ParvelCore/Model/CloneWorkspaceGroup.h"

using namespace Qt::StringLiterals;

CloneWorkspaceGroup CloneWorkspaceGroup::fromJson(const Json::Reader &r)
{
    const CloneWorkspaceGroup d;
    CloneWorkspaceGroup g;
    g.id = r.uuid(u"id", QUuid()); // a missing or null id is the store's to give
    g.name = r.string(u"name", d.name);
    g.colorHex = r.string(u"colorHex", d.colorHex);
    g.cloneIDs = r.uuidList(u"cloneIDs");
    g.launchDelayMilliseconds = r.integer(u"launchDelayMilliseconds", d.launchDelayMilliseconds);
    g.createdAt = r.date(u"createdAt", d.createdAt);
    return g;
}

QJsonObject CloneWorkspaceGroup::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"name"_s, name)
        .set(u"colorHex"_s, colorHex)
        .set(u"cloneIDs"_s, cloneIDs)
        .set(u"launchDelayMilliseconds"_s, launchDelayMilliseconds)
        .setDate(u"createdAt"_s, createdAt)
        .object();
}
