#pragma once

class QWidget;
class VantoAIUnifiedSettingsCard;

// The card's five sections, in the order it shows them; each keeps itself up to date with the
// card and its stores.
namespace VantoAISettingsSections {
QWidget *creditsAndBudgetCard(VantoAIUnifiedSettingsCard &card);
QWidget *quickPicksCard(VantoAIUnifiedSettingsCard &card);
QWidget *allModelsDisclosure(VantoAIUnifiedSettingsCard &card);
QWidget *ownKeyAndProviderDisclosure(VantoAIUnifiedSettingsCard &card);
QWidget *advancedSettingsDisclosure(VantoAIUnifiedSettingsCard &card);
} // namespace VantoAISettingsSections
