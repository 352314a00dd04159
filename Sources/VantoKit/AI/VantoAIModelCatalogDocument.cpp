#include "VantoKit/AI/VantoAIModelCatalogDocument.h"

#include "Platform/Formats/Json.h"

#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// The catalogue has no defaults: a required key must be there, not null, of its type.
const Json::Reader &required(const Json::Reader &reader, QStringView key) { return reader.require({key}); }

QString text(const Json::Reader &r, QStringView key) { return required(r, key).string(key); }
qint64 integer(const Json::Reader &r, QStringView key) { return required(r, key).integer(key); }
double number(const Json::Reader &r, QStringView key) { return required(r, key).number(key); }
bool flag(const Json::Reader &r, QStringView key) { return required(r, key).boolean(key); }
QStringList texts(const Json::Reader &r, QStringView key) { return required(r, key).stringList(key); }

template <class T>
T record(const Json::Reader &r, QStringView key)
{
    return T::fromJson(Json::Reader::of(required(r, key).value(key), key.toString()).object());
}

template <class T>
std::optional<T> optionalRecord(const Json::Reader &r, QStringView key)
{
    return r.optionalRecord<T>(key, [](const Json::Reader &nested) { return T::fromJson(nested.object()); });
}

template <class T>
QList<T> records(const Json::Reader &r, QStringView key)
{
    return required(r, key).records<T>(key, [](const Json::Reader &nested) { return T::fromJson(nested.object()); });
}

std::optional<QStringList> optionalTexts(const Json::Reader &r, QStringView key)
{
    return r.has(key) ? std::optional(r.stringList(key)) : std::nullopt;
}

template <class T>
QJsonArray jsonList(const QList<T> &items)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(item.toJson());
    return array;
}

bool isLocalDeployment(const QString &deployment) { return deployment.toLower() == u"local"_s; }

bool equalIgnoringCase(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

constexpr Json::EnumNames<VantoAIRamFit, 4> ramFitNames{{{
    {VantoAIRamFit::comfortable, "comfortable"},
    {VantoAIRamFit::tight, "tight"},
    {VantoAIRamFit::exceeds, "exceeds"},
    {VantoAIRamFit::cloud, "cloud"},
}}};

} // namespace

template <class T>
T VantoAILocalized<T>::resolved(VantoLanguage language) const
{
    if (language == VantoLanguage::tr)
        return tr.isEmpty() ? en : tr;
    return en.isEmpty() ? tr : en;
}

template <class T>
VantoAILocalized<T> VantoAILocalized<T>::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    if constexpr (std::is_same_v<T, QString>)
        return {text(r, u"tr"), text(r, u"en")};
    else
        return {texts(r, u"tr"), texts(r, u"en")};
}

template <class T>
QJsonObject VantoAILocalized<T>::toJson() const
{
    return Json::Writer().set(u"tr"_s, tr).set(u"en"_s, en).object();
}

template struct VantoAILocalized<QString>;
template struct VantoAILocalized<QStringList>;

bool VantoAIProviderSpec::isLocal() const { return isLocalDeployment(deployment); }

VantoAIProviderSpec VantoAIProviderSpec::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {
        .id = text(r, u"id"),
        .name = text(r, u"name"),
        .shortName = text(r, u"shortName"),
        .deployment = text(r, u"deployment"),
        .apiFormat = text(r, u"apiFormat"),
        .defaultBaseUrl = text(r, u"defaultBaseUrl"),
        .chatPath = text(r, u"chatPath"),
        .modelsPath = text(r, u"modelsPath"),
        .authType = text(r, u"authType"),
        .authHeader = text(r, u"authHeader"),
        .requiresApiKey = flag(r, u"requiresApiKey"),
        .apiKeyPrefix = text(r, u"apiKeyPrefix"),
        .website = text(r, u"website"),
        .apiKeyUrl = text(r, u"apiKeyUrl"),
        .docsUrl = text(r, u"docsUrl"),
        .status = text(r, u"status"),
        .accentColor = text(r, u"accentColor"),
        .sortOrder = integer(r, u"sortOrder"),
        .description = record<VantoAILocalizedText>(r, u"description"),
    };
}

QJsonObject VantoAIProviderSpec::toJson() const
{
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"name"_s, name)
        .set(u"shortName"_s, shortName)
        .set(u"deployment"_s, deployment)
        .set(u"apiFormat"_s, apiFormat)
        .set(u"defaultBaseUrl"_s, defaultBaseUrl)
        .set(u"chatPath"_s, chatPath)
        .set(u"modelsPath"_s, modelsPath)
        .set(u"authType"_s, authType)
        .set(u"authHeader"_s, authHeader)
        .set(u"requiresApiKey"_s, requiresApiKey)
        .set(u"apiKeyPrefix"_s, apiKeyPrefix)
        .set(u"website"_s, website)
        .set(u"apiKeyUrl"_s, apiKeyUrl)
        .set(u"docsUrl"_s, docsUrl)
        .set(u"status"_s, status)
        .set(u"accentColor"_s, accentColor)
        .set(u"sortOrder"_s, sortOrder)
        .set(u"description"_s, description.toJson())
        .object();
}

VantoAIModelModalities VantoAIModelModalities::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {texts(r, u"input"), texts(r, u"output")};
}

QJsonObject VantoAIModelModalities::toJson() const
{
    return {{u"input"_s, QJsonArray::fromStringList(input)}, {u"output"_s, QJsonArray::fromStringList(output)}};
}

namespace {

// The capability flags with their keys, in declaration order.
constexpr std::pair<std::u16string_view, bool VantoAIModelCapabilities::*> capabilityKeys[] = {
    {u"toolCalling", &VantoAIModelCapabilities::toolCalling},
    {u"dizevoelToolCalling", &VantoAIModelCapabilities::dizevoelToolCalling},
    {u"vision", &VantoAIModelCapabilities::vision},
    {u"reasoning", &VantoAIModelCapabilities::reasoning},
    {u"structuredOutputs", &VantoAIModelCapabilities::structuredOutputs},
    {u"jsonMode", &VantoAIModelCapabilities::jsonMode},
    {u"streaming", &VantoAIModelCapabilities::streaming},
    {u"systemPrompt", &VantoAIModelCapabilities::systemPrompt},
    {u"promptCaching", &VantoAIModelCapabilities::promptCaching},
    {u"webSearch", &VantoAIModelCapabilities::webSearch},
    {u"computerUse", &VantoAIModelCapabilities::computerUse},
    {u"codeExecution", &VantoAIModelCapabilities::codeExecution},
    {u"pdfInput", &VantoAIModelCapabilities::pdfInput},
    {u"audioInput", &VantoAIModelCapabilities::audioInput},
    {u"audioOutput", &VantoAIModelCapabilities::audioOutput},
};

} // namespace

VantoAIModelCapabilities VantoAIModelCapabilities::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    VantoAIModelCapabilities capabilities;
    for (const auto &[key, field] : capabilityKeys)
        capabilities.*field = flag(r, key);
    return capabilities;
}

QJsonObject VantoAIModelCapabilities::toJson() const
{
    QJsonObject object;
    for (const auto &[key, field] : capabilityKeys)
        object.insert(QString::fromUtf16(key.data(), qsizetype(key.size())), this->*field);
    return object;
}

bool VantoAIModelPricing::isFree() const { return inputPer1M.value_or(0) == 0 && outputPer1M.value_or(0) == 0; }

VantoAIModelPricing VantoAIModelPricing::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {
        .currency = text(r, u"currency"),
        .inputPer1M = r.optionalNumber(u"inputPer1M"),
        .outputPer1M = r.optionalNumber(u"outputPer1M"),
        .cachedInputPer1M = r.optionalNumber(u"cachedInputPer1M"),
        .cacheWritePer1M = r.optionalNumber(u"cacheWritePer1M"),
        .batchInputPer1M = r.optionalNumber(u"batchInputPer1M"),
        .batchOutputPer1M = r.optionalNumber(u"batchOutputPer1M"),
        .freeTierAvailable = flag(r, u"freeTierAvailable"),
    };
}

QJsonObject VantoAIModelPricing::toJson() const
{
    return Json::Writer()
        .set(u"currency"_s, currency)
        .setOptional(u"inputPer1M"_s, inputPer1M)
        .setOptional(u"outputPer1M"_s, outputPer1M)
        .setOptional(u"cachedInputPer1M"_s, cachedInputPer1M)
        .setOptional(u"cacheWritePer1M"_s, cacheWritePer1M)
        .setOptional(u"batchInputPer1M"_s, batchInputPer1M)
        .setOptional(u"batchOutputPer1M"_s, batchOutputPer1M)
        .set(u"freeTierAvailable"_s, freeTierAvailable)
        .object();
}

VantoAIModelPerformance VantoAIModelPerformance::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {
        .speedTier = text(r, u"speedTier"),
        .tokensPerSecEstimate = r.optionalInteger(u"tokensPerSecEstimate"),
        .ttftMsEstimate = r.optionalInteger(u"ttftMsEstimate"),
        .qualityScore = r.optionalInteger(u"qualityScore"),
        .codingScore = r.optionalInteger(u"codingScore"),
        .agenticScore = r.optionalInteger(u"agenticScore"),
        .visionScore = r.optionalInteger(u"visionScore"),
        .reasoningScore = r.optionalInteger(u"reasoningScore"),
    };
}

QJsonObject VantoAIModelPerformance::toJson() const
{
    return Json::Writer()
        .set(u"speedTier"_s, speedTier)
        .setOptional(u"tokensPerSecEstimate"_s, tokensPerSecEstimate)
        .setOptional(u"ttftMsEstimate"_s, ttftMsEstimate)
        .setOptional(u"qualityScore"_s, qualityScore)
        .setOptional(u"codingScore"_s, codingScore)
        .setOptional(u"agenticScore"_s, agenticScore)
        .setOptional(u"visionScore"_s, visionScore)
        .setOptional(u"reasoningScore"_s, reasoningScore)
        .object();
}

VantoAILocalModelSpecs VantoAILocalModelSpecs::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {
        .parameterSizeB = r.optionalNumber(u"parameterSizeB"),
        .activeParametersB = r.optionalNumber(u"activeParametersB"),
        .architecture = r.optionalString(u"architecture"),
        .quantizationDefault = r.optionalString(u"quantizationDefault"),
        .quantizations = optionalTexts(r, u"quantizations"),
        .minRamGb = r.optionalNumber(u"minRamGb"),
        .recommendedRamGb = r.optionalNumber(u"recommendedRamGb"),
        .diskSizeGb = r.optionalNumber(u"diskSizeGb"),
        .kvCacheMbPer4k = r.optionalInteger(u"kvCacheMbPer4k"),
        .appleSiliconOptimized = r.has(u"appleSiliconOptimized") ? std::optional(r.boolean(u"appleSiliconOptimized"))
                                                                  : std::nullopt,
        .ollamaTag = r.optionalString(u"ollamaTag"),
        .lmStudioId = r.optionalString(u"lmStudioId"),
        .mlxRepo = r.optionalString(u"mlxRepo"),
        .huggingFaceRepo = r.optionalString(u"huggingFaceRepo"),
    };
}

QJsonObject VantoAILocalModelSpecs::toJson() const
{
    Json::Writer writer;
    writer.setOptional(u"parameterSizeB"_s, parameterSizeB)
        .setOptional(u"activeParametersB"_s, activeParametersB)
        .setOptional(u"architecture"_s, architecture)
        .setOptional(u"quantizationDefault"_s, quantizationDefault)
        .setOptional(u"quantizations"_s, quantizations)
        .setOptional(u"minRamGb"_s, minRamGb)
        .setOptional(u"recommendedRamGb"_s, recommendedRamGb)
        .setOptional(u"diskSizeGb"_s, diskSizeGb)
        .setOptional(u"kvCacheMbPer4k"_s, kvCacheMbPer4k)
        .setOptional(u"appleSiliconOptimized"_s, appleSiliconOptimized)
        .setOptional(u"ollamaTag"_s, ollamaTag)
        .setOptional(u"lmStudioId"_s, lmStudioId)
        .setOptional(u"mlxRepo"_s, mlxRepo)
        .setOptional(u"huggingFaceRepo"_s, huggingFaceRepo);
    return writer.object();
}

QString VantoAIRamFits::rawValue(VantoAIRamFit fit) { return ramFitNames.name(fit); }

std::optional<VantoAIRamFit> VantoAIRamFits::fromRawValue(const QString &text) { return ramFitNames.parse(text); }

bool VantoAIModelSpec::isLocal() const { return isLocalDeployment(deployment); }

VantoAIRamFit VantoAIModelSpec::ramFit(double hostRamGB) const
{
    if (!isLocal() || !localSpecs)
        return VantoAIRamFit::cloud;
    const double minimum = localSpecs->minRamGb.value_or(8);
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
    if (hostRamGB >= recommended)
        return VantoAIRamFit::comfortable;
    if (hostRamGB >= minimum)
        return VantoAIRamFit::tight;
    return VantoAIRamFit::exceeds;
}

VantoAIModelSpec VantoAIModelSpec::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {
        .id = text(r, u"id"),
        .providerId = text(r, u"providerId"),
        .apiModelId = text(r, u"apiModelId"),
        .aliases = texts(r, u"aliases"),
        .displayName = text(r, u"displayName"),
        .family = text(r, u"family"),
        .vendor = text(r, u"vendor"),
        .tier = text(r, u"tier"),
        .deployment = text(r, u"deployment"),
        .status = text(r, u"status"),
        .releaseDate = r.optionalString(u"releaseDate"),
        .knowledgeCutoff = r.optionalString(u"knowledgeCutoff"),
        .license = r.optionalString(u"license"),
        .contextWindow = integer(r, u"contextWindow"),
        .maxOutputTokens = integer(r, u"maxOutputTokens"),
        .defaultMaxOutputTokens = integer(r, u"defaultMaxOutputTokens"),
        .defaultTemperature = number(r, u"defaultTemperature"),
        .supportsTemperature = flag(r, u"supportsTemperature"),
        .usesMaxCompletionTokens = flag(r, u"usesMaxCompletionTokens"),
        .modalities = record<VantoAIModelModalities>(r, u"modalities"),
        .capabilities = record<VantoAIModelCapabilities>(r, u"capabilities"),
        .reasoningEffortLevels = texts(r, u"reasoningEffortLevels"),
        .pricing = optionalRecord<VantoAIModelPricing>(r, u"pricing"),
        .performance = optionalRecord<VantoAIModelPerformance>(r, u"performance"),
        .localSpecs = optionalRecord<VantoAILocalModelSpecs>(r, u"localSpecs"),
        .recommendedFor = texts(r, u"recommendedFor"),
        .tags = texts(r, u"tags"),
        .sortOrder = integer(r, u"sortOrder"),
        .summary = record<VantoAILocalizedText>(r, u"summary"),
        .strengths = record<VantoAILocalizedList>(r, u"strengths"),
        .limitations = record<VantoAILocalizedList>(r, u"limitations"),
    };
}

QJsonObject VantoAIModelSpec::toJson() const
{
    Json::Writer writer;
    writer.set(u"id"_s, id)
        .set(u"providerId"_s, providerId)
        .set(u"apiModelId"_s, apiModelId)
        .set(u"aliases"_s, aliases)
        .set(u"displayName"_s, displayName)
        .set(u"family"_s, family)
        .set(u"vendor"_s, vendor)
        .set(u"tier"_s, tier)
        .set(u"deployment"_s, deployment)
        .set(u"status"_s, status)
        .setOptional(u"releaseDate"_s, releaseDate)
        .setOptional(u"knowledgeCutoff"_s, knowledgeCutoff)
        .setOptional(u"license"_s, license)
        .set(u"contextWindow"_s, contextWindow)
        .set(u"maxOutputTokens"_s, maxOutputTokens)
        .set(u"defaultMaxOutputTokens"_s, defaultMaxOutputTokens)
        .set(u"defaultTemperature"_s, defaultTemperature)
        .set(u"supportsTemperature"_s, supportsTemperature)
        .set(u"usesMaxCompletionTokens"_s, usesMaxCompletionTokens)
        .set(u"modalities"_s, modalities.toJson())
        .set(u"capabilities"_s, capabilities.toJson())
        .set(u"reasoningEffortLevels"_s, reasoningEffortLevels)
        .set(u"recommendedFor"_s, recommendedFor)
        .set(u"tags"_s, tags)
        .set(u"sortOrder"_s, sortOrder)
        .set(u"summary"_s, summary.toJson())
        .set(u"strengths"_s, strengths.toJson())
        .set(u"limitations"_s, limitations.toJson());
    if (pricing)
        writer.set(u"pricing"_s, pricing->toJson());
    if (performance)
        writer.set(u"performance"_s, performance->toJson());
    if (localSpecs)
        writer.set(u"localSpecs"_s, localSpecs->toJson());
    return writer.object();
}

std::optional<VantoAIProviderSpec> VantoAIModelCatalogDocument::provider(const QString &id) const
{
    for (const VantoAIProviderSpec &candidate : providers)
        if (equalIgnoringCase(candidate.id, id))
            return candidate;
    return std::nullopt;
}

std::optional<VantoAIModelSpec> VantoAIModelCatalogDocument::model(const QString &idOrAlias) const
{
    const QString key = idOrAlias.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    for (const VantoAIModelSpec &candidate : models) {
        if (candidate.id.toLower() == key || candidate.apiModelId.toLower() == key)
            return candidate;
        for (const QString &alias : candidate.aliases)
            if (alias.toLower() == key)
                return candidate;
    }
    return std::nullopt;
}

QList<VantoAIModelSpec> VantoAIModelCatalogDocument::modelsMatching(const std::optional<QString> &providerId,
                                                            const std::optional<QString> &deployment,
                                                            const std::optional<QString> &recommendedFor,
                                                            bool requiringToolCalling, bool requiringVision) const
{
    const auto given = [](const std::optional<QString> &criterion) { return criterion && !criterion->isEmpty(); };
    QList<VantoAIModelSpec> kept;
    for (const VantoAIModelSpec &candidate : models) {
        if ((given(providerId) && !equalIgnoringCase(candidate.providerId, *providerId)) ||
            (given(deployment) && !equalIgnoringCase(candidate.deployment, *deployment)) ||
            (given(recommendedFor) && !candidate.recommendedFor.contains(*recommendedFor)) ||
            (requiringToolCalling && !candidate.capabilities.toolCalling) ||
            (requiringVision && !candidate.capabilities.vision))
            continue;
        kept.append(candidate);
    }
    return kept;
}

VantoAIModelCatalogDocument VantoAIModelCatalogDocument::fromJson(const QJsonObject &object)
{
    const Json::Reader r(object);
    return {
        .schemaVersion = integer(r, u"schemaVersion"),
        .catalogVersion = text(r, u"catalogVersion"),
        .updatedAt = text(r, u"updatedAt"),
        .ttlSeconds = integer(r, u"ttlSeconds"),
        .source = text(r, u"source"),
        .providers = records<VantoAIProviderSpec>(r, u"providers"),
        .models = records<VantoAIModelSpec>(r, u"models"),
    };
}

VantoAIModelCatalogDocument VantoAIModelCatalogDocument::decode(const QByteArray &bytes)
{
    return fromJson(Json::Reader::of(Json::parse(bytes), u"catalogue"_s).object());
}

QJsonObject VantoAIModelCatalogDocument::toJson() const
{
    return Json::Writer()
        .set(u"schemaVersion"_s, schemaVersion)
        .set(u"catalogVersion"_s, catalogVersion)
        .set(u"updatedAt"_s, updatedAt)
        .set(u"ttlSeconds"_s, ttlSeconds)
        .set(u"source"_s, source)
        .set(u"providers"_s, QJsonValue(jsonList(providers)))
        .set(u"models"_s, QJsonValue(jsonList(models)))
        .object();
}
