/*
 * Converts the gateway's list of AI providers to and from JSON through one key table used in both
 * directions.
 */
#include "VantoKit/Credits/VantoGatewayAIModelsResponse.h"

using namespace Qt::StringLiterals;

namespace {

const auto modelsResponseKeys = [](auto &r, auto &&field) {
    field(u"credit_unit_micros"_s, r.creditUnitMicros);
    field(u"providers"_s, r.providers);
    field(u"aliases"_s, r.aliases);
};

} // namespace

VantoGatewayAIModelsResponse VantoGatewayAIModelsResponse::fromJson(const Json::Reader &reader)
{
    // Checked before the fields are read; a key added to the table needs its entry here too.
    reader.require({u"credit_unit_micros", u"providers", u"aliases"});
    return Json::readFields<VantoGatewayAIModelsResponse>(reader, modelsResponseKeys);
}

QJsonObject VantoGatewayAIModelsResponse::toJson() const { return Json::writeFields(*this, modelsResponseKeys); }
