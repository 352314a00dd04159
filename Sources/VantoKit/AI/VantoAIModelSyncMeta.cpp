#include "VantoKit/AI/VantoAIModelSyncMeta.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

constexpr Json::EnumNames<VantoAICatalogOrigin, 3> originNames{{{
    {VantoAICatalogOrigin::remote, "remote"},
    {VantoAICatalogOrigin::localCache, "localCache"},
    {VantoAICatalogOrigin::bundled, "bundled"},
}}};

} // namespace

QString VantoAICatalogOrigins::rawValue(VantoAICatalogOrigin origin) { return originNames.name(origin); }

std::optional<VantoAICatalogOrigin> VantoAICatalogOrigins::fromRawValue(const QString &text)
{
    return originNames.parse(text);
}

VantoAIModelSyncMeta VantoAIModelSyncMeta::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    r.require({u"sourceUrl", u"origin"});
    return {
        .etag = r.optionalString(u"etag"),
        .lastSyncedAt = r.optionalString(u"lastSyncedAt"),
        .lastCheckedAt = r.optionalString(u"lastCheckedAt"),
        .sourceUrl = r.string(u"sourceUrl"),
        .catalogVersion = r.optionalString(u"catalogVersion"),
        .origin = r.enumeration(u"origin", VantoAICatalogOrigin::bundled, originNames),
    };
}

VantoAIModelSyncMeta VantoAIModelSyncMeta::decode(const QByteArray &bytes)
{
    return fromJson(Json::Reader::of(Json::parse(bytes), u"sync record"_s).object());
}

QJsonObject VantoAIModelSyncMeta::toJson() const
{
    return Json::Writer()
        .setOptional(u"etag"_s, etag)
        .setOptional(u"lastSyncedAt"_s, lastSyncedAt)
        .setOptional(u"lastCheckedAt"_s, lastCheckedAt)
        .set(u"sourceUrl"_s, sourceUrl)
        .setOptional(u"catalogVersion"_s, catalogVersion)
        .setEnum(u"origin"_s, origin, originNames)
        .object();
}
