// The AI settings card over the process's credits and catalogue stores. The gateway and the
// catalogue address are the ones the kit reads from its environment (TAVENMOOR_API_URL,
// TAVENMOOR_AI_MODELS_URL), so a test points them at its own server.
#include "ProbeCommands.h"

#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QEventLoop>
#include <QFutureWatcher>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Blocks the caller while an event loop keeps running, so work that needs this thread's events can
// finish. The signal is connected before the future is set, so its end cannot be missed, and a
// future that has already ended does not enter the loop.
void await(const QFuture<void> &future)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!watcher.isFinished())
        loop.exec();
}

// Builds the card in three steps: check the options, bring the stores up to date, then open the
// requested sections. An unknown language or provider returns an empty view before any store is
// refreshed.
ShownView settingsCard(const QStringList &options)
{
    std::optional<VantoLanguage> language;
    // Without --lang the language stays empty and is passed to the card that way; only a code that
    // is given but unknown is an error.
    if (options.contains(u"--lang"_s)) {
        language = VantoLanguage::fromRawValue(option(options, u"--lang"_s));
        if (!language) {
            fail(u"unknown language"_s);
            return {};
        }
    }
    const std::optional<VantoAIProvider> provider =
        VantoAIProviders::fromRawValue(option(options, u"--provider"_s, u"tavenmoorCredits"_s));
    if (!provider) {
        fail(u"unknown provider"_s);
        return {};
    }
    // Both stores as they are now, so the card's own refresh on showing finds them fresh.
    VantoCreditsAccountStore &credits = VantoCreditsAccountStore::shared();
    VantoAIModelCatalogStore &catalog = VantoAIModelCatalogStore::shared();
    await(credits.refresh());
    // The catalogue is refreshed only on request, while the credits are refreshed on each run.
    if (flag(options, u"--refresh-catalog"_s))
        await(catalog.refresh(false, true));

    auto *card = new VantoAIUnifiedSettingsCard(VantoAIConfig::make(*provider), flag(options, u"--saved-key"_s),
                                                VantoGlassTokens::accentViolet(), language, credits, catalog);
    // Both handlers report success and store nothing, so saving or clearing a key in the probe
    // changes no real one.
    card->onSaveAPIKey = [](const QString &) { return true; };
    card->onClearAPIKey = [] { return true; };
    card->setFixedWidth(560);
    VantoAIUnifiedSettingsUIState &state = card->uiState();
    // The option may be repeated, so "--open advanced --open budget" opens both; other names are
    // ignored. The qualified name is needed because the parameter hides the function options().
    for (const QString &section : ProbeCommands::options(options, u"--open"_s)) {
        if (section == u"all-models"_s)
            state.setShowAllModels(true);
        else if (section == u"own-key"_s)
            state.setShowOwnKeySection(true);
        else if (section == u"advanced"_s)
            state.setShowAdvancedSettings(true);
        else if (section == u"budget"_s)
            state.setShowBudgetEditor(true);
    }
    // The view is the card on its ground, a function that prints the card's state when called, and
    // a test that is true only once the card's appearance has ended and neither store is busy.
    return {onGround(card), [card] {
                const VantoAIConfig config = card->config();
                print(u"config: "_s + VantoAIProviders::rawValue(config.provider) + u" "_s + config.endpointURL + u" "_s +
                      config.model);
                print(u"models: "_s + QString::number(card->rows().size()));
            },
            [card, &credits, &catalog] {
                return card->appearance().isFinished() && !credits.isRefreshing() && !catalog.isSyncing();
            }};
}

// Initialising this constant registers the command before main runs, so no other code has to name
// it.
const bool aiSettingsCommandsRegistered = [] {
    addView(u"ai-settings"_s,
            u"ai-settings [--lang L] [--provider ollamaLocal|openAI|tavenmoorCredits] [--saved-key] "
            u"[--open all-models|own-key|advanced|budget]... [--refresh-catalog]   (the account from "
            u"TAVENMOOR_API_URL, the catalogue from TAVENMOOR_AI_MODELS_URL; prints \"config: …\" and \"models: N\")"_s,
            settingsCard);
    return true;
}();

} // namespace

} // namespace ProbeCommands
