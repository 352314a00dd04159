#include "VantoKit/Credits/VantoGatewayAIModelsResponse.h"

using namespace Qt::StringLiterals;

VantoGatewayAIModelsResponse VantoGatewayAIModelsResponse::fromJson(const Json::Reader &reader)
{
    reader.require({u"credit_unit_micros", u"providers", u"aliases"});
    return {
        .creditUnitMicros = reader.integer(u"credit_unit_micros"),
        .providers = reader.records<VantoGatewayAIProvider>(u"providers", &VantoGatewayAIProvider::fromJson),
        .aliases = reader.stringList(u"aliases"),
    };
}

QJsonObject VantoGatewayAIModelsResponse::toJson() const
{
    return Json::Writer()
        .set(u"credit_unit_micros"_s, creditUnitMicros)
        .setList(u"providers"_s, providers, [](const VantoGatewayAIProvider &provider) { return provider.toJson(); })
        .set(u"aliases"_s, aliases)
        .object();
}
