#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The AI model catalogue: which providers and models exist, what they can do and cost, and
// whether they run on this machine. The remote copy, the cached "models.json" and the
// built-in default share this form. Reading is strict: every required key present with its
// type, integers without a fraction within 64 bits, keys exactly in their mixed case, and one
// bad entry fails the whole document (Json::DecodeError). Absent optionals are not written.

// A text (QString) or a list of them (QStringList) in Turkish and English.
template <class T>
struct VantoAILocalized {
    T tr = {};
    T en = {};

    // Turkish for Turkish, English for every other language; the other one when it is empty.
    T resolved(VantoLanguage language) const;

    static VantoAILocalized fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAILocalized &, const VantoAILocalized &) = default;
};

extern template struct VantoAILocalized<QString>;
extern template struct VantoAILocalized<QStringList>;
using VantoAILocalizedText = VantoAILocalized<QString>;
using VantoAILocalizedList = VantoAILocalized<QStringList>;

struct VantoAIProviderSpec {
    QString id = {};
    QString name = {};
    QString shortName = {};
    QString deployment = {};
    QString apiFormat = {};
    QString defaultBaseUrl = {};
    QString chatPath = {};
    QString modelsPath = {};
    QString authType = {};
    QString authHeader = {};
    bool requiresApiKey = false;
    QString apiKeyPrefix = {};
    QString website = {};
    QString apiKeyUrl = {};
    QString docsUrl = {};
    QString status = {};
    QString accentColor = {};
    qint64 sortOrder = 0;
    VantoAILocalizedText description = {};

    // Runs on this machine: the deployment is "local" in any letter case.
    bool isLocal() const;

    static VantoAIProviderSpec fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIProviderSpec &, const VantoAIProviderSpec &) = default;
};

struct VantoAIModelModalities {
    QStringList input = {};
    QStringList output = {};

    static VantoAIModelModalities fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelModalities &, const VantoAIModelModalities &) = default;
};

struct VantoAIModelCapabilities {
    bool toolCalling = false;
    bool dizevoelToolCalling = false;
    bool vision = false;
    bool reasoning = false;
    bool structuredOutputs = false;
    bool jsonMode = false;
    bool streaming = false;
    bool systemPrompt = false;
    bool promptCaching = false;
    bool webSearch = false;
    bool computerUse = false;
    bool codeExecution = false;
    bool pdfInput = false;
    bool audioInput = false;
    bool audioOutput = false;

    static VantoAIModelCapabilities fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelCapabilities &, const VantoAIModelCapabilities &) = default;
};

struct VantoAIModelPricing {
    QString currency = {};
    std::optional<double> inputPer1M = {};
    std::optional<double> outputPer1M = {};
    std::optional<double> cachedInputPer1M = {};
    std::optional<double> cacheWritePer1M = {};
    std::optional<double> batchInputPer1M = {};
    std::optional<double> batchOutputPer1M = {};
    bool freeTierAvailable = false;

    // Input and output cost nothing (absent counts as nothing); the other prices do not count.
    bool isFree() const;

    static VantoAIModelPricing fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelPricing &, const VantoAIModelPricing &) = default;
};

struct VantoAIModelPerformance {
    QString speedTier = {};
    std::optional<qint64> tokensPerSecEstimate = {};
    std::optional<qint64> ttftMsEstimate = {};
    std::optional<qint64> qualityScore = {};
    std::optional<qint64> codingScore = {};
    std::optional<qint64> agenticScore = {};
    std::optional<qint64> visionScore = {};
    std::optional<qint64> reasoningScore = {};

    static VantoAIModelPerformance fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelPerformance &, const VantoAIModelPerformance &) = default;
};

struct VantoAILocalModelSpecs {
    std::optional<double> parameterSizeB = {};
    std::optional<double> activeParametersB = {};
    std::optional<QString> architecture = {};
    std::optional<QString> quantizationDefault = {};
    std::optional<QStringList> quantizations = {};
    std::optional<double> minRamGb = {};
    std::optional<double> recommendedRamGb = {};
    std::optional<double> diskSizeGb = {};
    std::optional<qint64> kvCacheMbPer4k = {};
    std::optional<bool> appleSiliconOptimized = {};
    std::optional<QString> ollamaTag = {};
    std::optional<QString> lmStudioId = {};
    std::optional<QString> mlxRepo = {};
    std::optional<QString> huggingFaceRepo = {};

    static VantoAILocalModelSpecs fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAILocalModelSpecs &, const VantoAILocalModelSpecs &) = default;
};

// How a model fits this machine's memory.
enum class VantoAIRamFit { comfortable, tight, exceeds, cloud };

namespace VantoAIRamFits {
QString rawValue(VantoAIRamFit fit);
std::optional<VantoAIRamFit> fromRawValue(const QString &text);
} // namespace VantoAIRamFits

struct VantoAIModelSpec {
    QString id = {};
    QString providerId = {};
    QString apiModelId = {};
    QStringList aliases = {};
    QString displayName = {};
    QString family = {};
    QString vendor = {};
    QString tier = {};
    QString deployment = {};
    QString status = {};
    std::optional<QString> releaseDate = {};
    std::optional<QString> knowledgeCutoff = {};
    std::optional<QString> license = {};
    qint64 contextWindow = 0;
    qint64 maxOutputTokens = 0;
    qint64 defaultMaxOutputTokens = 0;
    double defaultTemperature = 0;
    bool supportsTemperature = false;
    bool usesMaxCompletionTokens = false;
    VantoAIModelModalities modalities = {};
    VantoAIModelCapabilities capabilities = {};
    QStringList reasoningEffortLevels = {};
    std::optional<VantoAIModelPricing> pricing = {};
    std::optional<VantoAIModelPerformance> performance = {};
    std::optional<VantoAILocalModelSpecs> localSpecs = {};
    QStringList recommendedFor = {};
    QStringList tags = {};
    qint64 sortOrder = 0;
    VantoAILocalizedText summary = {};
    VantoAILocalizedList strengths = {};
    VantoAILocalizedList limitations = {};

    bool isLocal() const;
    // Cloud unless local with local facts; otherwise against the recommended memory (the
    // minimum, 8 GB when unknown, times 1.5 when unknown), then the minimum.
    VantoAIRamFit ramFit(double hostRamGB) const;

    static VantoAIModelSpec fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelSpec &, const VantoAIModelSpec &) = default;
};

struct VantoAIModelCatalogDocument {
    qint64 schemaVersion = 0;
    QString catalogVersion = {};
    QString updatedAt = {};
    qint64 ttlSeconds = 0;
    QString source = {};
    QList<VantoAIProviderSpec> providers = {};
    QList<VantoAIModelSpec> models = {};

    // The first provider whose id matches in any letter case; nothing is trimmed.
    std::optional<VantoAIProviderSpec> provider(const QString &id) const;
    // The first model whose id, API model id or an alias equals the trimmed, lower-cased key
    // (compared lower-cased); nothing for a blank key.
    std::optional<VantoAIModelSpec> model(const QString &idOrAlias) const;
    // The models that pass every criterion given; an absent or empty text and a false flag
    // filter nothing. Provider and deployment match in any letter case, the use exactly.
    QList<VantoAIModelSpec> modelsMatching(const std::optional<QString> &providerId, const std::optional<QString> &deployment,
                                   const std::optional<QString> &recommendedFor, bool requiringToolCalling,
                                   bool requiringVision) const;

    static VantoAIModelCatalogDocument fromJson(const QJsonObject &object);
    // A whole document's bytes; throws Json::DecodeError unless they are one valid document.
    static VantoAIModelCatalogDocument decode(const QByteArray &bytes);
    QJsonObject toJson() const;
    friend bool operator==(const VantoAIModelCatalogDocument &, const VantoAIModelCatalogDocument &) = default;
};
