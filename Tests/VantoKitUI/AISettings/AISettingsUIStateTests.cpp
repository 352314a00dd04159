/*
 * Checks the state behind the AI settings card without any window: setters and actions are called
 * directly, and the results are read from the getters and from signal spies. Two signals are kept
 * apart: configChanged fires when the host hands in a new configuration, while configWritten
 * reports edits and provider choices, so the host's own copy is not sent back to it. Saving and
 * clearing a key go through callbacks that the test supplies, and their result decides the
 * feedback text.
 */
#include "Support/LanguageEnvironment.h"
#include "VantoKit/AI/VantoAIProvider.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsUIState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using State = VantoAIUnifiedSettingsUIState;

TEST(AISettingsUIState, StartsClosedAndSignalsOnlyChanges)
{
    State state;
    EXPECT_EQ(state.searchQuery(), QString());
    EXPECT_EQ(state.selectedCategory(), VantoAIModelFilterCategory::all);
    EXPECT_EQ(state.apiKeyInput(), QString());
    EXPECT_EQ(state.apiKeyFeedback(), std::nullopt);
    EXPECT_FALSE(state.showBudgetEditor() || state.showAllModels() || state.showOwnKeySection() ||
                 state.showAdvancedSettings());

    QSignalSpy folds(&state, &State::showAllModelsChanged);
    QSignalSpy configs(&state, &State::configChanged);
    QSignalSpy written(&state, &State::configWritten);
    state.setShowAllModels(true);
    state.setShowAllModels(true);
    EXPECT_EQ(folds.size(), 1);

    // The host's copy arrives without a write back; the manual fields store what is typed.
    const VantoAIConfig host = VantoAIConfig::make(VantoAIProvider::openAI);
    state.setConfig(host);
    state.setConfig(host);
    EXPECT_EQ(configs.size(), 1);
    EXPECT_EQ(written.size(), 0);
    state.setEndpointURL(u" http://x"_s);
    state.setModel(QString());
    // Both edits are written as typed, the leading blank and the empty model included. ASSERT is
    // needed here because last() below requires an entry.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(state.config(), (VantoAIConfig{VantoAIProvider::openAI, u" http://x"_s, QString()}));
    EXPECT_EQ(written.last().at(0).value<VantoAIConfig>(), state.config());
}

TEST(AISettingsUIState, KeySaveAndClearReportWhatHappened)
{
    LanguageEnvironment environment{"en"};
    struct Case {
        const char *name;
        QString input;
        bool succeeds;
        VantoLanguage language;
        // nullopt means that the save callback must not run.
        std::optional<QString> calledWith;
        QString inputAfter;
        std::optional<QString> feedback;
        bool isError;
    };
    const QList<Case> cases{
        {"trimmed and saved", u" sk-abc \n"_s, true, VantoLanguage::en, u"sk-abc"_s, QString(), u"API key saved."_s, false},
        {"failure keeps the text", u"sk-abc"_s, false, VantoLanguage::en, u"sk-abc"_s, u"sk-abc"_s,
         u"Could not save the API key."_s, true},
        {"failure in Turkish", u"sk-abc"_s, false, VantoLanguage::tr, u"sk-abc"_s, u"sk-abc"_s,
         u"API anahtarı kaydedilemedi."_s, true},
        {"blanks call nothing", u" \n\t"_s, true, VantoLanguage::en, std::nullopt, u" \n\t"_s, std::nullopt, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        State state;
        state.setApiKeyInput(test.input);
        // canSaveAPIKey and saveAPIKey have to agree: an input of blanks can't be saved and never
        // reaches the callback.
        EXPECT_EQ(state.canSaveAPIKey(), test.calledWith.has_value());
        std::optional<QString> calledWith;
        // The callback receives the trimmed key, and its result decides the rest: true empties the
        // field, false keeps the text for another try. It has to run before saveAPIKey returns, as
        // the checks follow at once.
        state.saveAPIKey(
            [&](const QString &key) {
                calledWith = key;
                return test.succeeds;
            },
            test.language);
        EXPECT_EQ(calledWith, test.calledWith);
        EXPECT_EQ(state.apiKeyInput(), test.inputAfter);
        EXPECT_EQ(state.apiKeyFeedback(), test.feedback);
        EXPECT_EQ(state.apiKeyFeedbackIsError(), test.isError);
    }

    // One state goes through all three clears, so each feedback replaces the last, and the typed
    // text goes only with the clear that succeeds.
    State state;
    state.setApiKeyInput(u"typed"_s);
    state.clearAPIKey([] { return false; }, VantoLanguage::en);
    EXPECT_EQ(state.apiKeyInput(), u"typed"_s);
    EXPECT_EQ(state.apiKeyFeedback(), u"Could not remove the API key."_s);
    state.clearAPIKey([] { return false; }, VantoLanguage::tr);
    EXPECT_EQ(state.apiKeyFeedback(), u"API anahtarı silinemedi."_s);
    state.clearAPIKey([] { return true; }, VantoLanguage::en);
    EXPECT_EQ(state.apiKeyInput(), QString());
    EXPECT_EQ(state.apiKeyFeedback(), u"API key removed."_s);
    EXPECT_FALSE(state.apiKeyFeedbackIsError());

    // A provider choice removes the line, moves the filter and leaves the typed text.
    state.setApiKeyInput(u"half"_s);
    QSignalSpy written(&state, &State::configWritten);
    state.selectProvider(VantoAIProvider::ollamaLocal, false);
    EXPECT_EQ(state.apiKeyFeedback(), std::nullopt);
    EXPECT_EQ(state.apiKeyInput(), u"half"_s);
    EXPECT_EQ(state.selectedCategory(), VantoAIModelFilterCategory::local);
    EXPECT_EQ(state.config(), (VantoAIConfig{VantoAIProvider::ollamaLocal, u"http://127.0.0.1:11434/api/chat"_s, u"llama3.2"_s}));
    // Choosing the provider in use writes again.
    state.selectProvider(VantoAIProvider::ollamaLocal, true);
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(state.selectedCategory(), VantoAIModelFilterCategory::installed);
}
