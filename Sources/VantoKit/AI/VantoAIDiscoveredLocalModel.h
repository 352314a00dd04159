#pragma once

#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AI/VantoAIModelSyncMeta.h"

#include <QList>
#include <QString>

#include <optional>

// A model installed in a local Ollama or LM Studio server.
struct VantoAIDiscoveredLocalModel {
    QString id = {};             // "ollama/<name>" or "lmstudio/<name>"
    QString providerId = {};     // "ollama" or "lmstudio"
    QString apiModelId = {};     // the name the server reports
    QString displayName = {};
    std::optional<qint64> sizeBytes = {};
    std::optional<VantoAIModelSpec> catalogMatch = {};

    friend bool operator==(const VantoAIDiscoveredLocalModel &, const VantoAIDiscoveredLocalModel &) = default;
};

// What the catalogue store publishes, as one value for hosts that want it so.
struct VantoAIModelCatalogSnapshot {
    VantoAIModelCatalogDocument document = {};
    VantoAIModelSyncMeta meta = {};
    QList<VantoAIDiscoveredLocalModel> discoveredLocalModels = {};

    friend bool operator==(const VantoAIModelCatalogSnapshot &, const VantoAIModelCatalogSnapshot &) = default;
};
