#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <array>
#include <optional>

// The model browser's filter chips, in the order they are shown.
enum class VantoAIModelFilterCategory { all, tavenmoor, cloud, local, installed, reasoning, vision };

namespace VantoAIModelFilterCategories {
std::array<VantoAIModelFilterCategory, 7> allCases();
QString rawValue(VantoAIModelFilterCategory category);
// Exactly one of the seven raw values.
std::optional<VantoAIModelFilterCategory> fromRawValue(const QString &rawValue);
// "Tavenmoor" is a name and stays as it is in every language.
QString title(VantoAIModelFilterCategory category, VantoLanguage language);
} // namespace VantoAIModelFilterCategories
