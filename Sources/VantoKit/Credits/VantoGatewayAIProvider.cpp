/*
 * Converts one AI provider entry to and from JSON, with a single table naming the keys for reading
 * and writing alike.
 */
#include "VantoKit/Credits/VantoGatewayAIProvider.h"

using namespace Qt::StringLiterals;

namespace {

const auto providerKeys = [](auto &p, auto &&field) {
    field(u"id"_s, p.id);
    field(u"name"_s, p.name);
    field(u"description"_s, p.description);
    field(u"status"_s, p.status);
    field(u"price_multiplier"_s, p.priceMultiplier);
    field(u"hold_usd"_s, p.holdUSD);
    field(u"models"_s, p.models);
};

} // namespace

VantoGatewayAIProvider VantoGatewayAIProvider::fromJson(const Json::Reader &reader)
{
    // The table does not say which keys are required, so a new required field is added here as
    // well.
    reader.require({u"id", u"name", u"description", u"status", u"price_multiplier", u"hold_usd", u"models"});
    return Json::readFields<VantoGatewayAIProvider>(reader, providerKeys);
}

QJsonObject VantoGatewayAIProvider::toJson() const { return Json::writeFields(*this, providerKeys); }
