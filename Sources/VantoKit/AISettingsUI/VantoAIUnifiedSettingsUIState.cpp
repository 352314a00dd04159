#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsUIState.h"

#include "VantoKit/AISettings/VantoAIModelSelection.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

VantoAIUnifiedSettingsUIState::VantoAIUnifiedSettingsUIState(const VantoAIConfig &config, QObject *parent)
    : VantoLanguageAwareUIState(parent)
    , m_config(config)
{
}

namespace {

template <class T, class Signal>
void assign(VantoAIUnifiedSettingsUIState *state, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit (state->*changed)(value);
}

} // namespace

void VantoAIUnifiedSettingsUIState::setSearchQuery(const QString &query)
{
    assign(this, m_searchQuery, query, &VantoAIUnifiedSettingsUIState::searchQueryChanged);
}

void VantoAIUnifiedSettingsUIState::setSelectedCategory(VantoAIModelFilterCategory category)
{
    assign(this, m_selectedCategory, category, &VantoAIUnifiedSettingsUIState::selectedCategoryChanged);
}

void VantoAIUnifiedSettingsUIState::setApiKeyInput(const QString &input)
{
    assign(this, m_apiKeyInput, input, &VantoAIUnifiedSettingsUIState::apiKeyInputChanged);
}

void VantoAIUnifiedSettingsUIState::setShowBudgetEditor(bool show)
{
    assign(this, m_showBudgetEditor, show, &VantoAIUnifiedSettingsUIState::showBudgetEditorChanged);
}

void VantoAIUnifiedSettingsUIState::setShowAllModels(bool show)
{
    assign(this, m_showAllModels, show, &VantoAIUnifiedSettingsUIState::showAllModelsChanged);
}

void VantoAIUnifiedSettingsUIState::setShowOwnKeySection(bool show)
{
    assign(this, m_showOwnKeySection, show, &VantoAIUnifiedSettingsUIState::showOwnKeySectionChanged);
}

void VantoAIUnifiedSettingsUIState::setShowAdvancedSettings(bool show)
{
    assign(this, m_showAdvancedSettings, show, &VantoAIUnifiedSettingsUIState::showAdvancedSettingsChanged);
}

void VantoAIUnifiedSettingsUIState::setConfig(const VantoAIConfig &config)
{
    assign(this, m_config, config, &VantoAIUnifiedSettingsUIState::configChanged);
}

void VantoAIUnifiedSettingsUIState::writeConfig(const VantoAIConfig &config)
{
    setConfig(config);
    emit configWritten(config);
}

void VantoAIUnifiedSettingsUIState::setApiKeyFeedback(const std::optional<QString> &feedback, bool isError)
{
    if (m_apiKeyFeedback == feedback && m_apiKeyFeedbackIsError == isError)
        return;
    m_apiKeyFeedback = feedback;
    m_apiKeyFeedbackIsError = isError;
    emit apiKeyFeedbackChanged();
}

void VantoAIUnifiedSettingsUIState::applyModelSelection(const VantoUnifiedModelRowItem &row,
                                                        const VantoAIModelCatalogDocument &document)
{
    writeConfig(VantoAIModelSelection::applyModelSelection(row, m_config.provider, document));
}

void VantoAIUnifiedSettingsUIState::selectProvider(VantoAIProvider provider, bool hasDiscoveredLocalModels)
{
    const VantoAIModelSelection::ProviderSelection selection =
        VantoAIModelSelection::selectProvider(provider, hasDiscoveredLocalModels);
    writeConfig(selection.config);
    setApiKeyFeedback(std::nullopt, false);
    setSelectedCategory(selection.category);
}

void VantoAIUnifiedSettingsUIState::setEndpointURL(const QString &endpoint)
{
    VantoAIConfig config = m_config;
    config.endpointURL = endpoint;
    writeConfig(config);
}

void VantoAIUnifiedSettingsUIState::setModel(const QString &model)
{
    VantoAIConfig config = m_config;
    config.model = model;
    writeConfig(config);
}

bool VantoAIUnifiedSettingsUIState::canSaveAPIKey() const { return !m_apiKeyInput.trimmed().isEmpty(); }

void VantoAIUnifiedSettingsUIState::saveAPIKey(const std::function<bool(const QString &)> &save, VantoLanguage language)
{
    const QString key = m_apiKeyInput.trimmed();
    if (key.isEmpty() || !save)
        return;
    if (!save(key)) {
        setApiKeyFeedback(vantoText(u"Could not save the API key."_s, u"API anahtarı kaydedilemedi."_s, language), true);
        return;
    }
    setApiKeyInput(QString());
    setApiKeyFeedback(vantoText(u"API key saved."_s, u"API anahtarı kaydedildi."_s, language), false);
}

void VantoAIUnifiedSettingsUIState::clearAPIKey(const std::function<bool()> &clear, VantoLanguage language)
{
    if (!clear)
        return;
    if (!clear()) {
        setApiKeyFeedback(vantoText(u"Could not remove the API key."_s, u"API anahtarı silinemedi."_s, language), true);
        return;
    }
    setApiKeyInput(QString());
    setApiKeyFeedback(vantoText(u"API key removed."_s, u"API anahtarı silindi."_s, language), false);
}
