#pragma once

#include "VantoKit/AI/VantoAIModelCatalogStore.h"
#include "VantoKit/AISettings/VantoUnifiedModelRowItem.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsUIState.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Foundation/Async/VantoTask.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The settings card a host embeds so its user chooses how AI requests are served: the credits
// account, four quick picks, every known model, the provider with an own key, and a manual
// endpoint and model.
//
// The configuration is held here as the host's copy: the host hands changes of its own to
// setConfig() (no signal back), and the card emits `configWritten` with the whole new record
// on every write it makes. Keys never stay in the card: Save hands the trimmed key to
// `onSaveAPIKey`, Clear calls `onClearAPIKey`; both report whether they worked, and the card
// learns whether a key is saved only through setHasSavedAPIKey(). Set the callbacks before
// the card is shown.
//
// Each time the card is shown it refreshes the credits store when stale (300 s), then the
// catalogue with local discovery; once hidden or gone, a refresh still running starts nothing
// further here.
class VantoAIUnifiedSettingsCard : public QWidget {
    Q_OBJECT
public:
    VantoAIUnifiedSettingsCard(const VantoAIConfig &config, bool hasSavedAPIKey, const QColor &accentColor,
                               std::optional<VantoLanguage> language, VantoCreditsAccountStore &creditsStore,
                               VantoAIModelCatalogStore &catalogStore, QWidget *parent = nullptr);

    std::function<bool(const QString &key)> onSaveAPIKey;
    std::function<bool()> onClearAPIKey;
    std::function<void()> onConnectThessin;

    VantoAIConfig config() const { return m_uiState.config(); }
    void setConfig(const VantoAIConfig &config) { m_uiState.setConfig(config); }
    bool hasSavedAPIKey() const { return m_hasSavedAPIKey; }
    void setHasSavedAPIKey(bool saved);

    VantoAIUnifiedSettingsUIState &uiState() { return m_uiState; }
    const QColor &accentColor() const { return m_accentColor; }
    // The language given, else the interface language of the moment.
    VantoLanguage language() const;
    QString t(const QString &en, const QString &tr) const;
    // The unified model list for the catalogue and the local models in hand.
    const QList<VantoUnifiedModelRowItem> &rows() const { return m_rows; }
    VantoCreditsAccountStore *creditsStore() const { return m_creditsStore; }
    VantoAIModelCatalogStore *catalogStore() const { return m_catalogStore; }
    // The refresh the last showing started; finished when none runs.
    QFuture<void> appearance() const { return m_appearance; }

    void applyModelSelection(const VantoUnifiedModelRowItem &row);
    void selectProvider(VantoAIProvider provider);
    void saveAPIKey();
    void clearAPIKey();
    // Fetches the catalogue even when fresh and looks for local models again.
    void updateModelList();

signals:
    void configWritten(const VantoAIConfig &config);
    void hasSavedAPIKeyChanged(bool saved);
    void rowsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    VantoTask<> appear(int showing);
    void rebuildRows();
    void rebuild();
    // Rows and column again in the interface's new language, unless the host fixed one.
    void applyLanguage();

    VantoAIUnifiedSettingsUIState m_uiState;
    bool m_hasSavedAPIKey;
    QColor m_accentColor;
    std::optional<VantoLanguage> m_languageOverride;
    QPointer<VantoCreditsAccountStore> m_creditsStore;
    QPointer<VantoAIModelCatalogStore> m_catalogStore;
    QList<VantoUnifiedModelRowItem> m_rows;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_sections;
    int m_showing = 0;
    QFuture<void> m_appearance = QtFuture::makeReadyFuture();
};
