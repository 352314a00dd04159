#pragma once

#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AISettings/VantoAIModelFilterCategory.h"
#include "VantoKit/AISettings/VantoUnifiedModelRowItem.h"

#include <QList>
#include <QString>

#include <optional>

// The four quick picks, in display order.
enum class VantoAIQuickPickTier { automatic, fast, capable, local };

// How a choice in the settings card becomes the host's configuration. Plain functions over
// the rows of the model list, so the card only binds them.
namespace VantoAIModelSelection {

// The row a tier binds to: the first preferred identifier that some row's id or API id equals
// (any case) wins; the local tier first takes the first installed local row.
std::optional<VantoUnifiedModelRowItem> tierRow(const QList<VantoUnifiedModelRowItem> &rows, VantoAIQuickPickTier tier);

// The configured model, trimmed and in any case, is the row's API id, id or Ollama tag.
bool isRowSelected(const VantoUnifiedModelRowItem &row, const VantoAIConfig &config);

// The first selected row's name; else the model as configured; "Tavenmoor Auto" when empty.
QString activeLabel(const QList<VantoUnifiedModelRowItem> &rows, const VantoAIConfig &config);

// A whole new configuration for the chosen row; cloud rows go through the gateway while the
// credits provider is in use. A catalogue provider address is used only when trusted.
VantoAIConfig applyModelSelection(const VantoUnifiedModelRowItem &row, VantoAIProvider currentProvider,
                                  const VantoAIModelCatalogDocument &document);

struct ProviderSelection {
    VantoAIConfig config;
    VantoAIModelFilterCategory category;
};

// The provider's defaults, and the filter that shows its models.
ProviderSelection selectProvider(VantoAIProvider provider, bool hasDiscoveredLocalModels);

} // namespace VantoAIModelSelection
