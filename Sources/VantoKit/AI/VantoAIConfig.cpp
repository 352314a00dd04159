/*
 * Fills a configuration from provider defaults and converts it to and from JSON. Reading and
 * writing share one key list for the two texts, while the provider is translated through its raw
 * value on either side of that list.
 */
#include "VantoKit/AI/VantoAIConfig.h"

#include "Platform/Formats/Json.h"

using namespace Qt::StringLiterals;

namespace {

// The provider, named by its own raw values, follows the list by hand.
const auto configKeys = [](auto &c, auto &&field) {
    field(u"endpointURL"_s, c.endpointURL);
    field(u"model"_s, c.model);
};

} // namespace

VantoAIConfig VantoAIConfig::make(VantoAIProvider provider, const std::optional<QString> &endpointURL,
                                  const std::optional<QString> &model)
{
    // Only an absent value takes the default; an empty string counts as given and is kept.
    return {provider, endpointURL.value_or(VantoAIProviders::defaultEndpoint(provider)),
            model.value_or(VantoAIProviders::defaultModel(provider))};
}

VantoAIConfig VantoAIConfig::fromJson(const QJsonObject &object)
{
    const Json::Reader reader(object, u"AI configuration"_s);
    // Checked before the provider is interpreted, so a missing key is reported ahead of an unknown
    // provider name.
    reader.require({u"provider", u"endpointURL", u"model"});
    const QString providerText = reader.string(u"provider"_s);
    const std::optional<VantoAIProvider> provider = VantoAIProviders::fromRawValue(providerText);
    if (!provider)
        throw Json::DecodeError(u"AI configuration.provider: unexpected value '%1'"_s.arg(providerText));
    VantoAIConfig config = Json::readFields<VantoAIConfig>(reader, configKeys);
    // The key list skips the provider, so until this line the configuration still holds the
    // struct's default, ollamaLocal.
    config.provider = *provider;
    return config;
}

QJsonObject VantoAIConfig::toJson() const
{
    QJsonObject object = Json::writeFields(*this, configKeys);
    object.insert(u"provider"_s, VantoAIProviders::rawValue(provider));
    return object;
}
