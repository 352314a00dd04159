/*
 * Reads the AI model catalogue from JSON, writes it back and answers lookups over it. Most records
 * are described by one key list, a generic lambda that passes each key and member to a visitor:
 * CatalogueField when reading, the writer inside Json::writeFields when writing. Decoding starts
 * at the document and descends through each nested record's own fromJson. Lookups scan the lists
 * in catalogue order and return copies, so that order decides between competing matches.
 */
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"

#include "Platform/Formats/Json.h"

#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// The catalogue has no defaults: a required key must be there, not null, of its type.
const Json::Reader &required(const Json::Reader &reader, QStringView key) { return reader.require({key}); }

bool flag(const Json::Reader &r, QStringView key) { return required(r, key).boolean(key); }

// Reads a required nested object. The key becomes the nested reader's label, and T::fromJson does
// the rest, so a record's strictness is the same at any depth.
template <class T>
T record(const Json::Reader &r, QStringView key)
{
    return T::fromJson(Json::Reader::of(required(r, key).value(key), key.toString()).object());
}

// Makes no required() call, unlike record(), so leaving the key out is allowed.
template <class T>
std::optional<T> optionalRecord(const Json::Reader &r, QStringView key)
{
    return r.optionalRecord<T>(key, [](const Json::Reader &nested) { return T::fromJson(nested.object()); });
}

// The list itself is required; each element goes through T::fromJson.
template <class T>
QList<T> records(const Json::Reader &r, QStringView key)
{
    return required(r, key).records<T>(key, [](const Json::Reader &nested) { return T::fromJson(nested.object()); });
}

// Keeps "not stated" apart from "stated as empty": a key that is not there gives nullopt, an empty
// array gives an empty list.
std::optional<QStringList> optionalTexts(const Json::Reader &r, QStringView key)
{
    return r.has(key) ? std::optional(r.stringList(key)) : std::nullopt;
}

// A record of the catalogue reads itself from its object.
template <class T>
concept CatalogueRecord = requires(const QJsonObject &object) { T::fromJson(object); };

// Reads the catalogue's key lists: every key but an optional's is required, as above.
struct CatalogueField {
    // A reference, so the visitor must not outlive the reader that readCatalogueFields holds on
    // its stack.
    const Json::Reader &r;

    // Takes required members: texts, numbers, flags, string lists and single nested records.
    template <class T>
    void operator()(const QString &key, T &member) const
    {
        if constexpr (CatalogueRecord<T>) {
            member = record<T>(r, key);
        } else {
            // Makes the key mandatory before the general field reader sees it.
            required(r, key);
            Json::FieldReader{r}(key, member);
        }
    }
    // Overload resolution prefers this one for optional members, being more specialised. Without
    // it they would land in the overload above and their keys would become mandatory. Flags and
    // string lists test for the key here; other plain types are left to the general field reader.
    template <class T>
    void operator()(const QString &key, std::optional<T> &member) const
    {
        if constexpr (CatalogueRecord<T>)
            member = optionalRecord<T>(r, key);
        else if constexpr (std::is_same_v<T, bool>)
            member = r.has(key) ? std::optional(r.boolean(key)) : std::nullopt;
        else if constexpr (std::is_same_v<T, QStringList>)
            member = optionalTexts(r, key);
        else
            Json::FieldReader{r}(key, member);
    }
    // The constraint limits this to lists of records, such as the document's providers. A
    // QStringList fails it, since QString has no fromJson, and goes to the first overload instead.
    template <CatalogueRecord T>
    void operator()(const QString &key, QList<T> &member) const
    {
        member = records<T>(r, key);
    }
};

// Starts from a default-constructed record and lets the key list fill it member by member. An
// error thrown on the way leaves the caller with no half-filled record.
template <class Record, class Keys>
Record readCatalogueFields(const QJsonObject &object, Keys keys)
{
    const Json::Reader reader(object);
    Record record;
    keys(record, CatalogueField{reader});
    return record;
}

// As in the lists below, "auto &" binds to the mutable record being read and also to the const one
// that toJson passes, so one list serves both directions and the keys cannot drift apart.
const auto localizedKeys = [](auto &l, auto &&field) {
    field(u"tr"_s, l.tr);
    field(u"en"_s, l.en);
};

const auto providerKeys = [](auto &p, auto &&field) {
    field(u"id"_s, p.id);
    field(u"name"_s, p.name);
    field(u"shortName"_s, p.shortName);
    field(u"deployment"_s, p.deployment);
    field(u"apiFormat"_s, p.apiFormat);
    field(u"defaultBaseUrl"_s, p.defaultBaseUrl);
    field(u"chatPath"_s, p.chatPath);
    field(u"modelsPath"_s, p.modelsPath);
    field(u"authType"_s, p.authType);
    field(u"authHeader"_s, p.authHeader);
    field(u"requiresApiKey"_s, p.requiresApiKey);
    field(u"apiKeyPrefix"_s, p.apiKeyPrefix);
    field(u"website"_s, p.website);
    field(u"apiKeyUrl"_s, p.apiKeyUrl);
    field(u"docsUrl"_s, p.docsUrl);
    field(u"status"_s, p.status);
    field(u"accentColor"_s, p.accentColor);
    field(u"sortOrder"_s, p.sortOrder);
    field(u"description"_s, p.description);
};

const auto modalityKeys = [](auto &m, auto &&field) {
    field(u"input"_s, m.input);
    field(u"output"_s, m.output);
};

const auto pricingKeys = [](auto &p, auto &&field) {
    field(u"currency"_s, p.currency);
    field(u"inputPer1M"_s, p.inputPer1M);
    field(u"outputPer1M"_s, p.outputPer1M);
    field(u"cachedInputPer1M"_s, p.cachedInputPer1M);
    field(u"cacheWritePer1M"_s, p.cacheWritePer1M);
    field(u"batchInputPer1M"_s, p.batchInputPer1M);
    field(u"batchOutputPer1M"_s, p.batchOutputPer1M);
    field(u"freeTierAvailable"_s, p.freeTierAvailable);
};

const auto performanceKeys = [](auto &p, auto &&field) {
    field(u"speedTier"_s, p.speedTier);
    field(u"tokensPerSecEstimate"_s, p.tokensPerSecEstimate);
    field(u"ttftMsEstimate"_s, p.ttftMsEstimate);
    field(u"qualityScore"_s, p.qualityScore);
    field(u"codingScore"_s, p.codingScore);
    field(u"agenticScore"_s, p.agenticScore);
    field(u"visionScore"_s, p.visionScore);
    field(u"reasoningScore"_s, p.reasoningScore);
};

// ramFit takes its two thresholds from minRamGb and recommendedRamGb, and supplies fallbacks when
// they are absent.
const auto localSpecKeys = [](auto &l, auto &&field) {
    field(u"parameterSizeB"_s, l.parameterSizeB);
    field(u"activeParametersB"_s, l.activeParametersB);
    field(u"architecture"_s, l.architecture);
    field(u"quantizationDefault"_s, l.quantizationDefault);
    field(u"quantizations"_s, l.quantizations);
    field(u"minRamGb"_s, l.minRamGb);
    field(u"recommendedRamGb"_s, l.recommendedRamGb);
    field(u"diskSizeGb"_s, l.diskSizeGb);
    field(u"kvCacheMbPer4k"_s, l.kvCacheMbPer4k);
    field(u"appleSiliconOptimized"_s, l.appleSiliconOptimized);
    field(u"ollamaTag"_s, l.ollamaTag);
    field(u"lmStudioId"_s, l.lmStudioId);
    field(u"mlxRepo"_s, l.mlxRepo);
    field(u"huggingFaceRepo"_s, l.huggingFaceRepo);
};

// A member missing from this list is neither read nor written: it keeps its default after decoding
// and is lost on saving. The type of the member decides whether its key is required, so making one
// optional in the struct also relaxes the format.
const auto modelKeys = [](auto &m, auto &&field) {
    field(u"id"_s, m.id);
    field(u"providerId"_s, m.providerId);
    field(u"apiModelId"_s, m.apiModelId);
    field(u"aliases"_s, m.aliases);
    field(u"displayName"_s, m.displayName);
    field(u"family"_s, m.family);
    field(u"vendor"_s, m.vendor);
    field(u"tier"_s, m.tier);
    field(u"deployment"_s, m.deployment);
    field(u"status"_s, m.status);
    field(u"releaseDate"_s, m.releaseDate);
    field(u"knowledgeCutoff"_s, m.knowledgeCutoff);
    field(u"license"_s, m.license);
    field(u"contextWindow"_s, m.contextWindow);
    field(u"maxOutputTokens"_s, m.maxOutputTokens);
    field(u"defaultMaxOutputTokens"_s, m.defaultMaxOutputTokens);
    field(u"defaultTemperature"_s, m.defaultTemperature);
    field(u"supportsTemperature"_s, m.supportsTemperature);
    field(u"usesMaxCompletionTokens"_s, m.usesMaxCompletionTokens);
    field(u"modalities"_s, m.modalities);
    field(u"capabilities"_s, m.capabilities);
    field(u"reasoningEffortLevels"_s, m.reasoningEffortLevels);
    field(u"pricing"_s, m.pricing);
    field(u"performance"_s, m.performance);
    field(u"localSpecs"_s, m.localSpecs);
    field(u"recommendedFor"_s, m.recommendedFor);
    field(u"tags"_s, m.tags);
    field(u"sortOrder"_s, m.sortOrder);
    field(u"summary"_s, m.summary);
    field(u"strengths"_s, m.strengths);
    field(u"limitations"_s, m.limitations);
};

// Providers and models are read element by element through their own fromJson. Nothing here
// catches an error, so one malformed record fails the whole document.
const auto documentKeys = [](auto &d, auto &&field) {
    field(u"schemaVersion"_s, d.schemaVersion);
    field(u"catalogVersion"_s, d.catalogVersion);
    field(u"updatedAt"_s, d.updatedAt);
    field(u"ttlSeconds"_s, d.ttlSeconds);
    field(u"source"_s, d.source);
    field(u"providers"_s, d.providers);
    field(u"models"_s, d.models);
};

// "Local" and "LOCAL" count too; any other text, an empty one included, counts as not local.
bool isLocalDeployment(const QString &deployment) { return deployment.toLower() == u"local"_s; }

// Ignores case only: surrounding spaces still make two texts differ.
bool equalIgnoringCase(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One table serves both directions, name and parse. A new enumerator needs a row here and a higher
// count in the type.
constexpr Json::EnumNames<VantoAIRamFit, 4> ramFitNames{{{
    {VantoAIRamFit::comfortable, "comfortable"},
    {VantoAIRamFit::tight, "tight"},
    {VantoAIRamFit::exceeds, "exceeds"},
    {VantoAIRamFit::cloud, "cloud"},
}}};

} // namespace

// Falls back to the other language when the wanted one is empty: with tr "" and en "Fast", Turkish
// readers get "Fast". Languages other than Turkish take English first. The result is empty only
// when both are.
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
    return readCatalogueFields<VantoAILocalized<T>>(object, localizedKeys);
}

template <class T>
QJsonObject VantoAILocalized<T>::toJson() const
{
    return Json::writeFields(*this, localizedKeys);
}

// The template's members are defined in this source file, so other files can link only to the
// instantiations made here. Another T needs its own line.
template struct VantoAILocalized<QString>;
template struct VantoAILocalized<QStringList>;

bool VantoAIProviderSpec::isLocal() const { return isLocalDeployment(deployment); }

VantoAIProviderSpec VantoAIProviderSpec::fromJson(const QJsonObject &object)
{
    return readCatalogueFields<VantoAIProviderSpec>(object, providerKeys);
}

QJsonObject VantoAIProviderSpec::toJson() const { return Json::writeFields(*this, providerKeys); }

VantoAIModelModalities VantoAIModelModalities::fromJson(const QJsonObject &object)
{
    return readCatalogueFields<VantoAIModelModalities>(object, modalityKeys);
}

QJsonObject VantoAIModelModalities::toJson() const { return Json::writeFields(*this, modalityKeys); }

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

// Goes through the table instead of a key list. Each flag is required, so a catalogue that omits
// one is refused and the capability is not quietly taken as false.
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
    // The length is passed along because a string view does not promise a terminating zero.
    for (const auto &[key, field] : capabilityKeys)
        object.insert(QString::fromUtf16(key.data(), qsizetype(key.size())), this->*field);
    return object;
}

// An absent price counts as 0, so a model with neither price stated is free as well. Input 0 with
// output 0.6 is not free. The cached, batch and free-tier fields play no part.
bool VantoAIModelPricing::isFree() const { return inputPer1M.value_or(0) == 0 && outputPer1M.value_or(0) == 0; }

VantoAIModelPricing VantoAIModelPricing::fromJson(const QJsonObject &object)
{
    return readCatalogueFields<VantoAIModelPricing>(object, pricingKeys);
}

QJsonObject VantoAIModelPricing::toJson() const { return Json::writeFields(*this, pricingKeys); }

VantoAIModelPerformance VantoAIModelPerformance::fromJson(const QJsonObject &object)
{
    return readCatalogueFields<VantoAIModelPerformance>(object, performanceKeys);
}

QJsonObject VantoAIModelPerformance::toJson() const { return Json::writeFields(*this, performanceKeys); }

VantoAILocalModelSpecs VantoAILocalModelSpecs::fromJson(const QJsonObject &object)
{
    return readCatalogueFields<VantoAILocalModelSpecs>(object, localSpecKeys);
}

QJsonObject VantoAILocalModelSpecs::toJson() const { return Json::writeFields(*this, localSpecKeys); }

QString VantoAIRamFits::rawValue(VantoAIRamFit fit) { return ramFitNames.name(fit); }

std::optional<VantoAIRamFit> VantoAIRamFits::fromRawValue(const QString &text) { return ramFitNames.parse(text); }

bool VantoAIModelSpec::isLocal() const { return isLocalDeployment(deployment); }

// Compares the host's memory with the model's needs, both bounds inclusive. With a minimum of 16
// and no recommendation the recommended figure is 24: a 32 GB host is comfortable, 16 GB is tight
// and 12 GB exceeds.
VantoAIRamFit VantoAIModelSpec::ramFit(double hostRamGB) const
{
    // A local model without specifications is also reported as cloud, as there is nothing to
    // compare with.
    if (!isLocal() || !localSpecs)
        return VantoAIRamFit::cloud;
    // With neither figure given the thresholds are 8 and 12, so a host with 10 GB is tight.
    const double minimum = localSpecs->minRamGb.value_or(8);
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
    // Tested first, so reaching the recommended figure settles the result without a look at the
    // minimum.
    if (hostRamGB >= recommended)
        return VantoAIRamFit::comfortable;
    if (hostRamGB >= minimum)
        return VantoAIRamFit::tight;
    return VantoAIRamFit::exceeds;
}

VantoAIModelSpec VantoAIModelSpec::fromJson(const QJsonObject &object)
{
    return readCatalogueFields<VantoAIModelSpec>(object, modelKeys);
}

QJsonObject VantoAIModelSpec::toJson() const { return Json::writeFields(*this, modelKeys); }

// Returns a copy of the first provider whose id matches, ignoring case. The id is not trimmed,
// unlike the key in model().
std::optional<VantoAIProviderSpec> VantoAIModelCatalogDocument::provider(const QString &id) const
{
    for (const VantoAIProviderSpec &candidate : providers)
        if (equalIgnoringCase(candidate.id, id))
            return candidate;
    return std::nullopt;
}

std::optional<VantoAIModelSpec> VantoAIModelCatalogDocument::model(const QString &idOrAlias) const
{
    // QString::toLower does not depend on the system locale, so an "I" in an id becomes "i" on a
    // Turkish system too.
    const QString key = idOrAlias.trimmed().toLower();
    // Without this, a blank query would match any model that has an empty id, API id or alias.
    if (key.isEmpty())
        return std::nullopt;
    // Id, API id and aliases of one model are all tried before the next model. An earlier model
    // with the alias "fast" therefore wins over a later one whose id is "fast".
    for (const VantoAIModelSpec &candidate : models) {
        if (candidate.id.toLower() == key || candidate.apiModelId.toLower() == key)
            return candidate;
        for (const QString &alias : candidate.aliases)
            if (alias.toLower() == key)
                return candidate;
    }
    return std::nullopt;
}

// A model must pass every criterion given. Absent or empty texts and false flags do not filter, so
// a call with none of them returns the whole list, in catalogue order.
QList<VantoAIModelSpec> VantoAIModelCatalogDocument::modelsMatching(const std::optional<QString> &providerId,
                                                            const std::optional<QString> &deployment,
                                                            const std::optional<QString> &recommendedFor,
                                                            bool requiringToolCalling, bool requiringVision) const
{
    // Also guards the dereferences below: each && reads the optional's value only after this has
    // found one.
    const auto given = [](const std::optional<QString> &criterion) { return criterion && !criterion->isEmpty(); };
    QList<VantoAIModelSpec> kept;
    for (const VantoAIModelSpec &candidate : models) {
        // Provider and deployment ignore case, but recommendedFor must match exactly: "Coding"
        // does not find "coding".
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
    return readCatalogueFields<VantoAIModelCatalogDocument>(object, documentKeys);
}

// The entry point for raw bytes: parses them, takes the root as an object under the label
// "catalogue" and hands it to fromJson. Errors from any of these steps reach the caller.
VantoAIModelCatalogDocument VantoAIModelCatalogDocument::decode(const QByteArray &bytes)
{
    return fromJson(Json::Reader::of(Json::parse(bytes), u"catalogue"_s).object());
}

// Writes the listed keys only, so unknown keys in a decoded catalogue do not survive being saved
// again.
QJsonObject VantoAIModelCatalogDocument::toJson() const { return Json::writeFields(*this, documentKeys); }
