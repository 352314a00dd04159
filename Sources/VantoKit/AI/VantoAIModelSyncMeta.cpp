/*
 * Converts the sync record to JSON and back. One list of fields serves both directions, so a key
 * added there is read and written alike, and the origin travels as one of three fixed texts.
 */
#include "VantoKit/AI/VantoAIModelSyncMeta.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

constexpr Json::EnumNames<VantoAICatalogOrigin, 3> originNames{{{
    {VantoAICatalogOrigin::remote, "remote"},
    {VantoAICatalogOrigin::localCache, "localCache"},
    {VantoAICatalogOrigin::bundled, "bundled"},
}}};

const auto syncMetaKeys = [](auto &m, auto &&field) {
    field(u"etag"_s, m.etag);
    field(u"lastSyncedAt"_s, m.lastSyncedAt);
    field(u"lastCheckedAt"_s, m.lastCheckedAt);
    field(u"sourceUrl"_s, m.sourceUrl);
    field(u"catalogVersion"_s, m.catalogVersion);
    field(u"origin"_s, m.origin, originNames);
};

} // namespace

QString VantoAICatalogOrigins::rawValue(VantoAICatalogOrigin origin) { return originNames.name(origin); }

std::optional<VantoAICatalogOrigin> VantoAICatalogOrigins::fromRawValue(const QString &text)
{
    return originNames.parse(text);
}

VantoAIModelSyncMeta VantoAIModelSyncMeta::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    // These two are the members whose type is not optional, so a record must carry both. The other
    // four are optionals and are not demanded here.
    r.require({u"sourceUrl", u"origin"});
    return Json::readFields<VantoAIModelSyncMeta>(r, syncMetaKeys);
}

VantoAIModelSyncMeta VantoAIModelSyncMeta::decode(const QByteArray &bytes)
{
    return fromJson(Json::Reader::of(Json::parse(bytes), u"sync record"_s).object());
}

QJsonObject VantoAIModelSyncMeta::toJson() const
{
    // Walks the same field list as fromJson, which keeps the key names of both directions in step.
    return Json::writeFields(*this, syncMetaKeys);
}
