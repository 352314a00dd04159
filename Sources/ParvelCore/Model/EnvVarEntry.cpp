#include "ParvelCore/Model/EnvVarEntry.h"

using namespace Qt::StringLiterals;

EnvVarEntry EnvVarEntry::fromJson(const Json::Reader &r)
{
    return {r.uuid(u"id", QUuid::createUuid()), r.string(u"key"), r.string(u"value")};
}

QJsonObject EnvVarEntry::toJson() const
{
    return Json::Writer().set(u"id"_s, id).set(u"key"_s, key).set(u"value"_s, value).object();
}
