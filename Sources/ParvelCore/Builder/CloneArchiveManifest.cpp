#include "ParvelCore/Builder/CloneArchiveManifest.h"

using namespace Qt::StringLiterals;

namespace CloneArchiveService {

CloneArchiveManifest CloneArchiveManifest::fromJson(const Json::Reader &reader)
{
    reader.require({u"schemaVersion", u"exportedAt", u"includesProfileData", u"clone"});
    CloneArchiveManifest manifest;
    manifest.schemaVersion = reader.integer(u"schemaVersion");
    manifest.exportedAt = reader.date(u"exportedAt", {});
    manifest.includesProfileData = reader.boolean(u"includesProfileData");
    manifest.clone = reader.record(u"clone", CloneInstance(), CloneInstance::fromJson);
    return manifest;
}

QJsonObject CloneArchiveManifest::toJson() const
{
    return Json::Writer()
        .set(u"schemaVersion"_s, schemaVersion)
        .setDate(u"exportedAt"_s, exportedAt)
        .set(u"includesProfileData"_s, includesProfileData)
        .set(u"clone"_s, QJsonValue(clone.toJson()))
        .object();
}

QByteArray CloneArchiveManifest::encoded() const { return Json::encodePretty(toJson()); }

CloneArchiveManifest CloneArchiveManifest::decode(const QByteArray &bytes)
{
    return fromJson(Json::Reader::of(Json::parse(bytes), u"clone-manifest.json"_s));
}

} // namespace CloneArchiveService
