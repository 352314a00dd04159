#pragma once

#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AISettings/VantoAIModelFilterCategory.h"

#include <QString>
#include <QStringList>

#include <optional>

// One row of the settings card's model list: a gateway-managed model, a catalogue model or a
// model installed locally that the catalogue does not know.
struct VantoUnifiedModelRowItem {
    QString id = {};
    QString apiModelId = {};
    QString displayName = {};
    QString providerId = {};
    QString vendor = {};
    bool isTavenmoorManaged = false;
    bool isManagedAutoRouter = false;
    bool isLocal = false;
    bool isInstalledLocally = false;
    qint64 contextWindow = 0;
    std::optional<VantoAIModelPricing> pricing = {};
    std::optional<double> minRamGb = {};
    std::optional<double> recommendedRamGb = {};
    std::optional<qint64> localSizeBytes = {};
    VantoAIRamFit ramFit = VantoAIRamFit::cloud;
    bool supportsVision = false;
    bool supportsReasoning = false;
    bool supportsTools = false;
    QString summaryText = {};
    QStringList tags = {};
    qint64 sortPriority = 0;
    std::optional<QString> ollamaTag = {};

    bool belongs(VantoAIModelFilterCategory category) const;
    // In the category, and the trimmed query (any case) is part of a name, id, vendor,
    // provider, summary or tag; a blank query matches every row of the category.
    bool matches(VantoAIModelFilterCategory category, const QString &query) const;

    friend bool operator==(const VantoUnifiedModelRowItem &, const VantoUnifiedModelRowItem &) = default;
};
