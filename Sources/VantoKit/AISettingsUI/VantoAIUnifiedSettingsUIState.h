#pragma once

#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/AI/VantoAIModelCatalogDocument.h"
#include "VantoKit/AISettings/VantoAIModelFilterCategory.h"
#include "VantoKit/AISettings/VantoUnifiedModelRowItem.h"
#include "VantoKit/CreditsUI/VantoLanguageAwareUIState.h"

#include <QString>

#include <functional>
#include <optional>

// What the AI settings card shows and does: the browser's search and filter, the typed key and
// its feedback line, the four folding flags, and the host's configuration the card edits.
// Main thread; each property signals only on change. `configWritten` fires on every write the
// card makes (a tap on the model already in use too), never on the host's setConfig().
class VantoAIUnifiedSettingsUIState : public VantoLanguageAwareUIState {
    Q_OBJECT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(VantoAIModelFilterCategory selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY
                   selectedCategoryChanged)
    Q_PROPERTY(QString apiKeyInput READ apiKeyInput WRITE setApiKeyInput NOTIFY apiKeyInputChanged)
    Q_PROPERTY(std::optional<QString> apiKeyFeedback READ apiKeyFeedback NOTIFY apiKeyFeedbackChanged)
    Q_PROPERTY(bool apiKeyFeedbackIsError READ apiKeyFeedbackIsError NOTIFY apiKeyFeedbackChanged)
    Q_PROPERTY(bool showBudgetEditor READ showBudgetEditor WRITE setShowBudgetEditor NOTIFY showBudgetEditorChanged)
    Q_PROPERTY(bool showAllModels READ showAllModels WRITE setShowAllModels NOTIFY showAllModelsChanged)
    Q_PROPERTY(bool showOwnKeySection READ showOwnKeySection WRITE setShowOwnKeySection NOTIFY showOwnKeySectionChanged)
    Q_PROPERTY(bool showAdvancedSettings READ showAdvancedSettings WRITE setShowAdvancedSettings NOTIFY
                   showAdvancedSettingsChanged)
    Q_PROPERTY(VantoAIConfig config READ config WRITE setConfig NOTIFY configChanged)
public:
    explicit VantoAIUnifiedSettingsUIState(const VantoAIConfig &config = {}, QObject *parent = nullptr);

    QString searchQuery() const { return m_searchQuery; }
    VantoAIModelFilterCategory selectedCategory() const { return m_selectedCategory; }
    QString apiKeyInput() const { return m_apiKeyInput; }
    std::optional<QString> apiKeyFeedback() const { return m_apiKeyFeedback; }
    bool apiKeyFeedbackIsError() const { return m_apiKeyFeedbackIsError; }
    bool showBudgetEditor() const { return m_showBudgetEditor; }
    bool showAllModels() const { return m_showAllModels; }
    bool showOwnKeySection() const { return m_showOwnKeySection; }
    bool showAdvancedSettings() const { return m_showAdvancedSettings; }
    VantoAIConfig config() const { return m_config; }

    void setSearchQuery(const QString &query);
    void setSelectedCategory(VantoAIModelFilterCategory category);
    void setApiKeyInput(const QString &input);
    void setShowBudgetEditor(bool show);
    void setShowAllModels(bool show);
    void setShowOwnKeySection(bool show);
    void setShowAdvancedSettings(bool show);
    // The host's copy changed: taken as it is, no configWritten.
    void setConfig(const VantoAIConfig &config);

    // The card's writes.
    void applyModelSelection(const VantoUnifiedModelRowItem &row, const VantoAIModelCatalogDocument &document);
    // The provider's defaults; the filter follows; a key confirmation goes.
    void selectProvider(VantoAIProvider provider, bool hasDiscoveredLocalModels);
    // The manual fields store exactly what is typed.
    void setEndpointURL(const QString &endpoint);
    void setModel(const QString &model);

    // Whether Save can do anything: the input holds more than blanks.
    bool canSaveAPIKey() const;
    // Hands the trimmed key to `save`; the field empties only when it reports success. The
    // feedback line is resolved now, in `language`.
    void saveAPIKey(const std::function<bool(const QString &)> &save, VantoLanguage language);
    void clearAPIKey(const std::function<bool()> &clear, VantoLanguage language);

signals:
    void searchQueryChanged(const QString &query);
    void selectedCategoryChanged(VantoAIModelFilterCategory category);
    void apiKeyInputChanged(const QString &input);
    void apiKeyFeedbackChanged();
    void showBudgetEditorChanged(bool show);
    void showAllModelsChanged(bool show);
    void showOwnKeySectionChanged(bool show);
    void showAdvancedSettingsChanged(bool show);
    void configChanged(const VantoAIConfig &config);
    void configWritten(const VantoAIConfig &config);

private:
    void writeConfig(const VantoAIConfig &config);
    void setApiKeyFeedback(const std::optional<QString> &feedback, bool isError);

    QString m_searchQuery;
    VantoAIModelFilterCategory m_selectedCategory = VantoAIModelFilterCategory::all;
    QString m_apiKeyInput;
    std::optional<QString> m_apiKeyFeedback;
    bool m_apiKeyFeedbackIsError = false;
    bool m_showBudgetEditor = false;
    bool m_showAllModels = false;
    bool m_showOwnKeySection = false;
    bool m_showAdvancedSettings = false;
    VantoAIConfig m_config;
};
