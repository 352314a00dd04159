/*
 * Holds the observable state of the AI settings card and turns its actions into configuration and
 * key changes. Plain setters go through vantoAssign with their own change signal. Card edits build
 * a complete VantoAIConfig and pass through writeConfig, which updates m_config and then announces
 * the write. Key storage stays with the caller: saving and clearing run a supplied function, and
 * its result decides whether the typed input is emptied and which feedback line appears.
 */
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsUIState.h"

#include "VantoKit/AISettings/VantoAIModelSelection.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

using namespace Qt::StringLiterals;

VantoAIUnifiedSettingsUIState::VantoAIUnifiedSettingsUIState(const VantoAIConfig &config, QObject *parent)
    : VantoLanguageAwareUIState(parent)
    , m_config(config)
{
}

void VantoAIUnifiedSettingsUIState::setSearchQuery(const QString &query)
{
    vantoAssign(m_searchQuery, query, this, &VantoAIUnifiedSettingsUIState::searchQueryChanged);
}

void VantoAIUnifiedSettingsUIState::setSelectedCategory(VantoAIModelFilterCategory category)
{
    vantoAssign(m_selectedCategory, category, this, &VantoAIUnifiedSettingsUIState::selectedCategoryChanged);
}

void VantoAIUnifiedSettingsUIState::setApiKeyInput(const QString &input)
{
    vantoAssign(m_apiKeyInput, input, this, &VantoAIUnifiedSettingsUIState::apiKeyInputChanged);
}

void VantoAIUnifiedSettingsUIState::setShowBudgetEditor(bool show)
{
    vantoAssign(m_showBudgetEditor, show, this, &VantoAIUnifiedSettingsUIState::showBudgetEditorChanged);
}

void VantoAIUnifiedSettingsUIState::setShowAllModels(bool show)
{
    vantoAssign(m_showAllModels, show, this, &VantoAIUnifiedSettingsUIState::showAllModelsChanged);
}

void VantoAIUnifiedSettingsUIState::setShowOwnKeySection(bool show)
{
    vantoAssign(m_showOwnKeySection, show, this, &VantoAIUnifiedSettingsUIState::showOwnKeySectionChanged);
}

void VantoAIUnifiedSettingsUIState::setShowAdvancedSettings(bool show)
{
    vantoAssign(m_showAdvancedSettings, show, this, &VantoAIUnifiedSettingsUIState::showAdvancedSettingsChanged);
}

void VantoAIUnifiedSettingsUIState::setConfig(const VantoAIConfig &config)
{
    vantoAssign(m_config, config, this, &VantoAIUnifiedSettingsUIState::configChanged);
}

// setConfig comes first, so a configWritten listener that reads config() already sees the new
// value. An unchanged configuration still emits configWritten, though configChanged stays quiet.
void VantoAIUnifiedSettingsUIState::writeConfig(const VantoAIConfig &config)
{
    setConfig(config);
    emit configWritten(config);
}

// Text and error flag share one notify signal, so both are compared and both stored before it is
// emitted. The same text turning from error to confirmation still counts as a change.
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

// The configuration is written before the old feedback goes and the filter moves, so configWritten
// listeners still see the previous feedback and category. Text typed in the key field stays.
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
    // Editing a copy of the whole configuration keeps the other fields and leaves m_config
    // untouched until writeConfig compares the two.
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

// Blank input or a missing function returns early and leaves the current feedback standing. Input
// of "  abc " reaches `save` as "abc".
void VantoAIUnifiedSettingsUIState::saveAPIKey(const std::function<bool(const QString &)> &save, VantoLanguage language)
{
    const QString key = m_apiKeyInput.trimmed();
    if (key.isEmpty() || !save)
        return;
    // A failed save keeps the typed text, so the user can try again without retyping.
    if (!save(key)) {
        setApiKeyFeedback(vantoText(u"Could not save the API key."_s, u"API anahtarı kaydedilemedi."_s, language), true);
        return;
    }
    setApiKeyInput(QString());
    setApiKeyFeedback(vantoText(u"API key saved."_s, u"API anahtarı kaydedildi."_s, language), false);
}

// Success also discards whatever is typed but not yet saved; failure leaves the input alone.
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
