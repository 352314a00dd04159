/*
 * Converts a backup's manifest to and from JSON, with one key list driving both directions so
 * reading and writing cannot name different fields.
 */
#include "ParvelCore/Builder/CloneArchiveManifest.h"

using namespace Qt::StringLiterals;

namespace CloneArchiveService {

namespace {

// Generic over the manifest because toJson passes a const one.
const auto manifestKeys = [](auto &manifest, auto &&field) {
    field(u"schemaVersion"_s, manifest.schemaVersion);
    field(u"exportedAt"_s, manifest.exportedAt);
    field(u"includesProfileData"_s, manifest.includesProfileData);
    field(u"clone"_s, manifest.clone);
};

} // namespace

CloneArchiveManifest CloneArchiveManifest::fromJson(const Json::Reader &reader)
{
    // A key added to manifestKeys must be listed here too for its absence to be refused.
    reader.require({u"schemaVersion", u"exportedAt", u"includesProfileData", u"clone"});
    return Json::readFields<CloneArchiveManifest>(reader, manifestKeys);
}

QJsonObject CloneArchiveManifest::toJson() const
{
    return Json::writeFields(*this, manifestKeys);
}

QByteArray CloneArchiveManifest::encoded() const { return Json::encodePretty(toJson()); }

// Ends in fromJson, so parsed bytes meet the same key check.
CloneArchiveManifest CloneArchiveManifest::decode(const QByteArray &bytes)
{
    return fromJson(Json::Reader::of(Json::parse(bytes), u"clone-manifest.json"_s));
}

} // namespace CloneArchiveService
