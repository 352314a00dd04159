#include "VantoKit/Credits/VantoGatewayAIProvider.h"

using namespace Qt::StringLiterals;

VantoGatewayAIProvider VantoGatewayAIProvider::fromJson(const Json::Reader &reader)
{
    reader.require({u"id", u"name", u"description", u"status", u"price_multiplier", u"hold_usd", u"models"});
    return {
        .id = reader.string(u"id"),
        .name = reader.string(u"name"),
        .description = reader.string(u"description"),
        .status = reader.string(u"status"),
        .priceMultiplier = reader.number(u"price_multiplier"),
        .holdUSD = reader.number(u"hold_usd"),
        .models = reader.stringList(u"models"),
    };
}

QJsonObject VantoGatewayAIProvider::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"name"_s, name)
        .set(u"description"_s, description)
        .set(u"status"_s, status)
        .set(u"price_multiplier"_s, priceMultiplier)
        .set(u"hold_usd"_s, holdUSD)
        .set(u"models"_s, models)
        .object();
}
