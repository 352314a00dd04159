#include "VantoKit/AI/VantoAIConfig.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

VantoAIConfig VantoAIConfig::make(VantoAIProvider provider, const std::optional<QString> &endpointURL,
                                  const std::optional<QString> &model)
{
    return {provider, endpointURL.value_or(VantoAIProviders::defaultEndpoint(provider)),
            model.value_or(VantoAIProviders::defaultModel(provider))};
}

VantoAIConfig VantoAIConfig::fromJson(const QJsonObject &object)
{
    const Json::Reader reader(object, u"AI configuration"_s);
    reader.require({u"provider", u"endpointURL", u"model"});
    const QString providerText = reader.string(u"provider"_s);
    const std::optional<VantoAIProvider> provider = VantoAIProviders::fromRawValue(providerText);
    if (!provider)
        throw Json::DecodeError(u"AI configuration.provider: unexpected value '%1'"_s.arg(providerText));
    return {*provider, reader.string(u"endpointURL"_s), reader.string(u"model"_s)};
}

QJsonObject VantoAIConfig::toJson() const
{
    return QJsonObject{{u"provider"_s, VantoAIProviders::rawValue(provider)},
                       {u"endpointURL"_s, endpointURL},
                       {u"model"_s, model}};
}
