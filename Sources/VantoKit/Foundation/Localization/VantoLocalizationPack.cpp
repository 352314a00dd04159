#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"

VantoLocalizationPack VantoLocalizationPack::fromJson(const Json::Reader &reader)
{
    VantoLocalizationPack pack;
    pack.code = reader.string(u"code");
    pack.nativeName = reader.string(u"nativeName");
    pack.englishName = reader.string(u"englishName");
    pack.isRTL = reader.boolean(u"isRTL");
    pack.strings = reader.stringMap(u"strings");
    pack.templates = reader.stringMap(u"templates");
    return pack;
}

QJsonObject VantoLocalizationPack::toJson() const
{
    const auto object = [](const QMap<QString, QString> &map) {
        QJsonObject result;
        for (auto it = map.begin(); it != map.end(); ++it)
            result.insert(it.key(), it.value());
        return result;
    };
    return Json::Writer()
        .set(QStringLiteral("code"), code)
        .set(QStringLiteral("nativeName"), nativeName)
        .set(QStringLiteral("englishName"), englishName)
        .set(QStringLiteral("isRTL"), isRTL)
        .set(QStringLiteral("strings"), QJsonValue(object(strings)))
        .set(QStringLiteral("templates"), QJsonValue(object(templates)))
        .object();
}

std::optional<VantoLocalizationPack> VantoLocalizationPack::decodeStructured(const QJsonValue &document)
{
    try {
        return fromJson(Json::Reader::of(document));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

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
