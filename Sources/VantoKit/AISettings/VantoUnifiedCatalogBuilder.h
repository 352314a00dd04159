#pragma once

#include "VantoKit/AI/VantoAIDiscoveredLocalModel.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AISettings/VantoUnifiedModelRowItem.h"

#include <QList>

#include <optional>

// Merges the gateway's managed models, the catalogue and the locally installed models into
// one sorted list, each model once. Cheap enough to run on every evaluation of the card.
namespace VantoUnifiedCatalogBuilder {
// Without a memory size, this machine's installed memory is used.
QList<VantoUnifiedModelRowItem> buildRows(const VantoAIModelCatalogDocument &document,
                                          const QList<VantoAIDiscoveredLocalModel> &discoveredLocal,
                                          VantoLanguage language,
                                          std::optional<qint64> physicalMemoryBytes = std::nullopt);
} // namespace VantoUnifiedCatalogBuilder
