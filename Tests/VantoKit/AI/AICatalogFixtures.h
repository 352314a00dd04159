/*
 * Builds catalogue documents as JSON objects in memory, so that a test can change or remove a
 * single key before encoding. The document builder wraps the caller's models together with two
 * fixed providers, "openai" in the cloud and "ollama" on the local machine. A model names "openai"
 * as its provider unless told otherwise, so by default it refers to a provider that the document
 * holds. Each builder returns a fresh value and keeps no state, so edits in one test cannot reach
 * another.
 */
#pragma once

#include "Platform/Formats/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Catalogue documents for the tests, every key of the format present unless taken away.
namespace AICatalogFixtures {

using namespace Qt::StringLiterals;

// The Turkish text is the English one plus a mark, so a test can tell which language was picked:
// "A model" gives "A model (tr)" under tr and "A model" under en.
inline QJsonObject localizedText(const QString &en) { return {{u"tr"_s, en + u" (tr)"_s}, {u"en"_s, en}}; }

// Only the id, the two names and the deployment follow the arguments: "openai" gets the name
// "openai Inc." and the short name "openai". The rest is the same for each provider, so a local
// one also says that it requires an API key.
inline QJsonObject provider(const QString &id, const QString &deployment = u"cloud"_s)
{
    return {{u"id"_s, id}, {u"name"_s, id + u" Inc."_s}, {u"shortName"_s, id}, {u"deployment"_s, deployment},
            {u"apiFormat"_s, u"openai-compatible"_s}, {u"defaultBaseUrl"_s, u"https://api.example.test/v1"_s},
            {u"chatPath"_s, u"/chat/completions"_s}, {u"modelsPath"_s, u"/models"_s}, {u"authType"_s, u"bearer"_s},
            {u"authHeader"_s, u"Authorization"_s}, {u"requiresApiKey"_s, true}, {u"apiKeyPrefix"_s, u"sk-"_s},
            {u"website"_s, u"https://example.test"_s}, {u"apiKeyUrl"_s, u"https://example.test/keys"_s},
            {u"docsUrl"_s, u"https://example.test/docs"_s}, {u"status"_s, u"active"_s},
            {u"accentColor"_s, u"#10A37F"_s}, {u"sortOrder"_s, 1}, {u"description"_s, localizedText(u"A provider"_s)}};
}

// A model with every key, the optional ones included.
inline QJsonObject model(const QString &id, const QString &providerId = u"openai"_s)
{
    QJsonObject capabilities;
    // Every capability is written out, and the comparison makes toolCalling true and the others
    // false. A reader that mixes up two keys therefore shows up when toolCalling is one of them.
    for (const char *key : {"toolCalling", "dizevoelToolCalling", "vision", "reasoning", "structuredOutputs", "jsonMode",
                            "streaming", "systemPrompt", "promptCaching", "webSearch", "computerUse", "codeExecution",
                            "pdfInput", "audioInput", "audioOutput"})
        capabilities.insert(QString::fromLatin1(key), QString::fromLatin1(key) == u"toolCalling"_s);
    // Strengths and limitations share these lists, so their content cannot show whether the two
    // were swapped. The Turkish entry has a letter outside ASCII, which has to survive encoding
    // and parsing.
    const QJsonObject lists{{u"tr"_s, QJsonArray{u"hızlı"_s}}, {u"en"_s, QJsonArray{u"fast"_s}}};
    // The names derived from the id all differ from it: "m1" gives the API id "m1-api", the alias
    // "m1-alias" and the display name "M1". The deployment stays "local" whatever provider is
    // given, even for the default "openai", which document() lists as a cloud provider.
    return {
        {u"id"_s, id}, {u"providerId"_s, providerId}, {u"apiModelId"_s, id + u"-api"_s},
        {u"aliases"_s, QJsonArray{id + u"-alias"_s}}, {u"displayName"_s, id.toUpper()}, {u"family"_s, u"f"_s},
        {u"vendor"_s, u"v"_s}, {u"tier"_s, u"t"_s}, {u"deployment"_s, u"local"_s}, {u"status"_s, u"active"_s},
        {u"releaseDate"_s, u"2024-07-18"_s}, {u"knowledgeCutoff"_s, u"2023-10"_s}, {u"license"_s, u"MIT"_s},
        {u"contextWindow"_s, 128000}, {u"maxOutputTokens"_s, 16384}, {u"defaultMaxOutputTokens"_s, 2048},
        {u"defaultTemperature"_s, 0.7}, {u"supportsTemperature"_s, true}, {u"usesMaxCompletionTokens"_s, false},
        {u"modalities"_s, QJsonObject{{u"input"_s, QJsonArray{u"text"_s, u"image"_s}}, {u"output"_s, QJsonArray{u"text"_s}}}},
        {u"capabilities"_s, capabilities}, {u"reasoningEffortLevels"_s, QJsonArray{u"low"_s, u"high"_s}},
        {u"pricing"_s, QJsonObject{{u"currency"_s, u"USD"_s}, {u"inputPer1M"_s, 0.15}, {u"outputPer1M"_s, 0.6},
                                   {u"cachedInputPer1M"_s, 0.075}, {u"cacheWritePer1M"_s, 0.2},
                                   {u"batchInputPer1M"_s, 0.07}, {u"batchOutputPer1M"_s, 0.3},
                                   {u"freeTierAvailable"_s, false}}},
        {u"performance"_s, QJsonObject{{u"speedTier"_s, u"fast"_s}, {u"tokensPerSecEstimate"_s, 90},
                                       {u"ttftMsEstimate"_s, 400}, {u"qualityScore"_s, 72}, {u"codingScore"_s, 70},
                                       {u"agenticScore"_s, 68}, {u"visionScore"_s, 71}, {u"reasoningScore"_s, 62}}},
        {u"localSpecs"_s, QJsonObject{{u"parameterSizeB"_s, 3.2}, {u"activeParametersB"_s, 3.2},
                                      {u"architecture"_s, u"llama"_s}, {u"quantizationDefault"_s, u"Q4_K_M"_s},
                                      {u"quantizations"_s, QJsonArray{u"Q4_K_M"_s, u"Q8_0"_s}}, {u"minRamGb"_s, 8},
                                      {u"recommendedRamGb"_s, 16}, {u"diskSizeGb"_s, 2.0}, {u"kvCacheMbPer4k"_s, 448},
                                      {u"appleSiliconOptimized"_s, false}, {u"ollamaTag"_s, u"llama3.2:3b"_s},
                                      {u"lmStudioId"_s, u"llama-3.2-3b"_s}, {u"mlxRepo"_s, u"mlx/llama"_s},
                                      {u"huggingFaceRepo"_s, u"meta/llama"_s}}},
        {u"recommendedFor"_s, QJsonArray{u"coding"_s}}, {u"tags"_s, QJsonArray{u"x"_s}}, {u"sortOrder"_s, 5},
        {u"summary"_s, localizedText(u"A model"_s)}, {u"strengths"_s, lists}, {u"limitations"_s, lists},
    };
}

// The version and lifetime are parameters so that tests can make documents that differ only in
// these. A model given here with a provider other than "openai" or "ollama" refers to one that the
// document does not list.
inline QJsonObject document(const QJsonArray &models, const QString &catalogVersion = u"2026.1"_s, qint64 ttlSeconds = 3600)
{
    return {{u"schemaVersion"_s, 2}, {u"catalogVersion"_s, catalogVersion}, {u"updatedAt"_s, u"2026-01-01T00:00:00Z"_s},
            {u"ttlSeconds"_s, ttlSeconds}, {u"source"_s, u"https://example.test/models.json"_s},
            {u"providers"_s, QJsonArray{provider(u"openai"_s), provider(u"ollama"_s, u"local"_s)}},
            {u"models"_s, models}};
}

inline QByteArray bytes(const QJsonObject &object) { return Json::encodeCompact(object); }

} // namespace AICatalogFixtures
