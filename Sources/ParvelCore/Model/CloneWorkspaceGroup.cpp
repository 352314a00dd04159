/*
 * Converts a workspace group to and from JSON through one key list used in both directions.
 */
#include "ParvelCore/Model/CloneWorkspaceGroup.h"

using namespace Qt::StringLiterals;

namespace {

const auto groupKeys = [](auto &g, auto &&field) {
    field(u"id"_s, g.id);
    field(u"name"_s, g.name);
    field(u"colorHex"_s, g.colorHex);
    field(u"cloneIDs"_s, g.cloneIDs);
    field(u"launchDelayMilliseconds"_s, g.launchDelayMilliseconds);
    field(u"createdAt"_s, g.createdAt);
};

} // namespace

CloneWorkspaceGroup CloneWorkspaceGroup::fromJson(const Json::Reader &r)
{
    // Default construction fills in a random id, which could pass for a stored one, so it is
    // cleared before reading.
    CloneWorkspaceGroup g;
    g.id = QUuid(); // a missing or null id is the store's to give
    return Json::readFields(r, groupKeys, g);
}

QJsonObject CloneWorkspaceGroup::toJson() const
{
    return Json::writeFields(*this, groupKeys);
}
