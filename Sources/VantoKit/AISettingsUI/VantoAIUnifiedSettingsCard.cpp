/*
 * Keeps the model rows and the UI state that the five sections read, and passes changes between
 * them, the stores and the host. Catalogue or local model changes rebuild the rows and announce
 * them, while a language change also replaces the sections. Choices made in a section come back
 * through the card's methods into the UI state, whose writes are forwarded as configWritten.
 * Showing the card starts a refresh task tied to a counter, which hiding moves on.
 */
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"

#include "VantoKit/AI/VantoAIModelCatalogStore.h"
#include "VantoKit/AISettings/VantoUnifiedCatalogBuilder.h"
#include "VantoKit/AISettingsUI/VantoAISettingsSections.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"

#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VantoAIUnifiedSettingsCard::VantoAIUnifiedSettingsCard(const VantoAIConfig &config, bool hasSavedAPIKey,
                                                       const QColor &accentColor, std::optional<VantoLanguage> language,
                                                       VantoCreditsAccountStore &creditsStore,
                                                       VantoAIModelCatalogStore &catalogStore, QWidget *parent)
    : QWidget(parent)
    , m_uiState(config)
    , m_hasSavedAPIKey(hasSavedAPIKey)
    , m_accentColor(accentColor)
    , m_languageOverride(language)
    , m_creditsStore(&creditsStore)
    , m_catalogStore(&catalogStore)
    , m_column(VantoBoxLayout::column(this, 0))
{
    setObjectName(u"aiSettingsCard"_s);
    connect(&m_uiState, &VantoAIUnifiedSettingsUIState::configWritten, this, &VantoAIUnifiedSettingsCard::configWritten);
    connect(&catalogStore, &VantoAIModelCatalogStore::documentChanged, this, &VantoAIUnifiedSettingsCard::rebuildRows);
    connect(&catalogStore, &VantoAIModelCatalogStore::discoveredLocalModelsChanged, this,
            &VantoAIUnifiedSettingsCard::rebuildRows);
    connect(&m_uiState, &VantoLanguageAwareUIState::languageRevisionChanged, this, &VantoAIUnifiedSettingsCard::applyLanguage);
    // Rows come first because the sections read rows() while they are being built.
    rebuildRows();
    rebuild();
}

void VantoAIUnifiedSettingsCard::applyLanguage()
{
    // With a language fixed by the host, nothing shown depends on the interface language, so there
    // is nothing to redo.
    if (m_languageOverride)
        return;
    rebuildRows();
    rebuild();
}

// Looked up on every call, never cached; text already built keeps its old language until it is
// built again.
VantoLanguage VantoAIUnifiedSettingsCard::language() const { return m_languageOverride.value_or(VantoLanguage::current()); }

QString VantoAIUnifiedSettingsCard::t(const QString &en, const QString &tr) const { return vantoText(en, tr, language()); }

void VantoAIUnifiedSettingsCard::setHasSavedAPIKey(bool saved)
{
    vantoAssign(m_hasSavedAPIKey, saved, this, &VantoAIUnifiedSettingsCard::hasSavedAPIKeyChanged);
}

void VantoAIUnifiedSettingsCard::rebuildRows()
{
    // The store is held by a QPointer, which turns null when the store is destroyed. The last rows
    // then stay as they are and no signal is sent.
    if (!m_catalogStore)
        return;
    // The list is replaced as a whole and rowsChanged follows even if the new rows are equal, so
    // listeners should not keep references into the old list.
    m_rows = VantoUnifiedCatalogBuilder::buildRows(m_catalogStore->document(), m_catalogStore->discoveredLocalModels(),
                                                   language());
    emit rowsChanged();
}

void VantoAIUnifiedSettingsCard::rebuild()
{
    VantoCreditsViewParts::retire(m_sections);
    m_sections = new QWidget(this);
    auto *column = VantoBoxLayout::column(m_sections, 12);
    // The braces fix the order on screen, and list elements are evaluated left to right, so the
    // sections are also created in it.
    for (QWidget *section : {VantoAISettingsSections::creditsAndBudgetCard(*this), VantoAISettingsSections::quickPicksCard(*this),
                             VantoAISettingsSections::allModelsDisclosure(*this),
                             VantoAISettingsSections::ownKeyAndProviderDisclosure(*this),
                             VantoAISettingsSections::advancedSettingsDisclosure(*this)}) {
        section->setParent(m_sections);
        column->addWidget(section);
    }
    // Takes up spare height, so the sections stay together at the top of a tall card.
    column->addStretch();
    m_column->addWidget(m_sections);
}

void VantoAIUnifiedSettingsCard::applyModelSelection(const VantoUnifiedModelRowItem &row)
{
    // The UI state needs the catalogue document to apply a row, so without a store the choice is
    // ignored.
    if (m_catalogStore)
        m_uiState.applyModelSelection(row, m_catalogStore->document());
}

void VantoAIUnifiedSettingsCard::selectProvider(VantoAIProvider provider)
{
    // The flag says whether at least one local model has been discovered; a store that is gone
    // counts as none.
    m_uiState.selectProvider(provider, m_catalogStore && !m_catalogStore->discoveredLocalModels().isEmpty());
}

void VantoAIUnifiedSettingsCard::saveAPIKey() { m_uiState.saveAPIKey(onSaveAPIKey, language()); }

void VantoAIUnifiedSettingsCard::clearAPIKey() { m_uiState.clearAPIKey(onClearAPIKey, language()); }

void VantoAIUnifiedSettingsCard::updateModelList()
{
    // A request made during a running sync is dropped, not queued.
    if (m_catalogStore && !m_catalogStore->isSyncing())
        m_catalogStore->refresh(true, true);
}

void VantoAIUnifiedSettingsCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and don't count as a new showing. Counting up before the call gives each task its
    // own number.
    if (!event->spontaneous())
        m_appearance = appear(++m_showing);
}

void VantoAIUnifiedSettingsCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Outdates the running task: one started as showing 1 finds the counter at 2 after its first
    // wait and stops before the catalogue.
    if (!event->spontaneous())
        ++m_showing;
}

// Runs in two steps, credits and then catalogue. The wait between them gives control back to the
// event loop, where the card may be hidden or a store destroyed, so both are checked again before
// the second step.
VantoTask<> VantoAIUnifiedSettingsCard::appear(int showing)
{
    if (!m_creditsStore || !m_catalogStore)
        co_return;
    const QFuture<void> credits = m_creditsStore->refreshIfStale(300);
    co_await credits;
    // Hidden or shown again meanwhile: this showing's task is over.
    if (showing != m_showing || !m_catalogStore)
        co_return;
    // The first argument is false here and true in updateModelList(): merely showing the card
    // doesn't force a fetch of a catalogue that is still fresh.
    const QFuture<void> catalogue = m_catalogStore->refresh(false, true);
    co_await catalogue;
}
