/*
 * Converts language pack documents between JSON and the struct, and offers two tolerant decoders
 * that report a mismatch as an empty optional instead of throwing.
 */
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"

namespace {

// One member list drives both reading and writing, so a member added here is covered in both
// directions and the names cannot drift apart.
const auto packKeys = [](auto &p, auto &&field) {
    field(QStringLiteral("code"), p.code);
    field(QStringLiteral("nativeName"), p.nativeName);
    field(QStringLiteral("englishName"), p.englishName);
    field(QStringLiteral("isRTL"), p.isRTL);
    field(QStringLiteral("strings"), p.strings);
    field(QStringLiteral("templates"), p.templates);
};

} // namespace

VantoLocalizationPack VantoLocalizationPack::fromJson(const Json::Reader &reader)
{
    return Json::readFields<VantoLocalizationPack>(reader, packKeys);
}

QJsonObject VantoLocalizationPack::toJson() const { return Json::writeFields(*this, packKeys); }

std::optional<VantoLocalizationPack> VantoLocalizationPack::decodeStructured(const QJsonValue &document)
{
    try {
        return fromJson(Json::Reader::of(document));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// A single member that is not text rejects the whole document, while an empty object yields an
// empty map, not a failure.
std::optional<QMap<QString, QString>> VantoLocalizationPack::decodeFlat(const QJsonValue &document)
{
    if (!document.isObject())
        return std::nullopt;
    QMap<QString, QString> result;
    const QJsonObject object = document.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        result.insert(it.key(), it.value().toString());
    }
    return result;
}
