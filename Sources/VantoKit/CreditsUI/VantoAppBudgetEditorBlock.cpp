/*
 * Shows a header row that opens and closes a card with two cap fields, a message line and the Save
 * and Clear buttons. What the user types goes into m_uiState, and saving reads it from there, not
 * from the widgets. Changes of that state or of the store come back through signals to showState,
 * which sets the header, message and buttons anew; the two fields have handlers of their own.
 * Saving and clearing are coroutines that wait for the store's answer before they report success.
 */
#include "VantoKit/CreditsUI/VantoAppBudgetEditorBlock.h"

#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassInputField.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VantoAppBudgetEditorBlock::VantoAppBudgetEditorBlock(VantoCreditsAccountStore &store, VantoLanguage language,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_language(language)
{
    // The widgets must exist before the connections and the first showState, because showState and
    // the two text handlers use their pointers without a check.
    auto *column = VantoBoxLayout::column(this, 8);
    column->addWidget(buildHeader());
    column->addWidget(buildPanel());
    // These two signals carry no argument while isExpandedChanged carries a bool, so it cannot
    // stand in the same braced list and is connected by itself.
    for (auto signal : {&VantoBudgetEditorUIState::validationErrorChanged, &VantoBudgetEditorUIState::savedNoticeChanged})
        connect(&m_uiState, signal, this, &VantoAppBudgetEditorBlock::showState);
    connect(&m_uiState, &VantoBudgetEditorUIState::isExpandedChanged, this, &VantoAppBudgetEditorBlock::showState);
    // Typing changes only the state; a change from elsewhere (opening, a clear) reaches the field.
    connect(&m_uiState, &VantoBudgetEditorUIState::dailyLimitTextChanged, this, [this](const QString &text) {
        // Typing comes back here with the text the field already has. Setting it again would move
        // the cursor to the end, which disturbs an edit in the middle of a number.
        if (m_daily->text() != text)
            m_daily->setText(text);
    });
    connect(&m_uiState, &VantoBudgetEditorUIState::monthlyLimitTextChanged, this, [this](const QString &text) {
        if (m_monthly->text() != text)
            m_monthly->setText(text);
    });
    connect(&store, &VantoCreditsAccountStore::isSavingBudgetChanged, this, &VantoAppBudgetEditorBlock::showState);
    // A new profile can change whether there is a cap to clear; showState leaves the two fields
    // alone, so half-typed text survives it.
    connect(&store, &VantoCreditsAccountStore::profileChanged, this, &VantoAppBudgetEditorBlock::showState);
    // Nothing has been signalled yet, so the closed panel and the header's action text need this
    // first call.
    showState();
}

QString VantoAppBudgetEditorBlock::t(const QString &en, const QString &tr) const { return vantoText(en, tr, m_language); }

// Only opening reloads the fields, so text typed but not saved lasts until the next opening and is
// then replaced by the stored caps. Closing changes nothing but the flag.
void VantoAppBudgetEditorBlock::toggle()
{
    if (!m_uiState.isExpanded()) {
        // Runs while the panel is still closed, so it opens with its fields filled. This also
        // drops an old validation error, but not the saved notice, which is cleared next.
        m_uiState.hydrate(m_store ? m_store->currentAppBudget() : std::nullopt);
        m_uiState.setSavedNotice(std::nullopt);
    }
    m_uiState.setIsExpanded(!m_uiState.isExpanded());
}

// Checks both texts, sends both caps in one call and reports success only when the store answers
// true.
VantoTask<> VantoAppBudgetEditorBlock::saveCaps()
{
    // Both messages go before the parsing, so a notice from an earlier save cannot stand beside
    // the result of this one.
    m_uiState.setValidationError(std::nullopt);
    m_uiState.setSavedNotice(std::nullopt);
    const auto daily = VantoCreditsUIFormatter::parseLimitInput(m_uiState.dailyLimitText());
    const auto monthly = VantoCreditsUIFormatter::parseLimitInput(m_uiState.monthlyLimitText());
    // One bad field stops the whole save: with "50" and "abc" neither cap is sent, and both texts
    // stay as typed.
    if (!daily.valid || !monthly.valid) {
        m_uiState.setValidationError(t(u"Enter valid non-negative numbers (or leave blank for unlimited)."_s,
                                       u"Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın)."_s));
        co_return;
    }
    // The pointer turns null when the store is destroyed; the save then ends without a message.
    if (!m_store)
        co_return;
    // The block may close before the store answers: the task then ends where it waits.
    const QFuture<bool> saving = m_store->saveAppBudget(std::nullopt, daily.value, monthly.value, std::nullopt);
    // After a false answer no notice is set, and the fields keep their text for another try.
    if (co_await saving)
        m_uiState.setSavedNotice(t(u"App limits updated."_s, u"Uygulama limitleri güncellendi."_s));
}

// Removes the caps in the store first and empties the fields only after a true answer, so a failed
// removal leaves the typed text in place.
VantoTask<> VantoAppBudgetEditorBlock::clearCaps()
{
    if (!m_store)
        co_return;
    const QFuture<bool> removing = m_store->deleteAppBudget(std::nullopt);
    if (!co_await removing)
        co_return;
    // Setting the state is enough: its change signals empty the two line edits.
    m_uiState.setDailyLimitText(QString());
    m_uiState.setMonthlyLimitText(QString());
    // An error left from an earlier save would hide the notice set next, since showState prefers
    // the error.
    m_uiState.setValidationError(std::nullopt);
    m_uiState.setSavedNotice(t(u"Caps removed."_s, u"Limitler kaldırıldı."_s));
}

QWidget *VantoAppBudgetEditorBlock::buildHeader()
{
    QAbstractButton *header = VantoCreditsViewParts::plainRowButton(this);
    header->setObjectName(u"header"_s);
    auto *row = VantoBoxLayout::row(header, 6);
    m_chevron = new VantoSymbolView(u"chevron.right"_s, 10, VantoGlassTokens::textSecondary(), header);
    row->addWidget(m_chevron);
    row->addWidget(vantoPlainLabel(new QLabel(header), t(u"App Spending Caps"_s, u"Uygulama Harcama Limitleri"_s),
                                   vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::textPrimary()));
    row->addStretch();
    // Starts empty; showState writes "Edit" or "Hide" into it.
    m_headerAction = vantoPlainLabel(new QLabel(header), QString(), vantoSystemFont(11, QFont::Medium),
                                     VantoGlassTokens::textSecondary());
    m_headerAction->setObjectName(u"headerAction"_s);
    row->addWidget(m_headerAction);
    connect(header, &QAbstractButton::clicked, this, &VantoAppBudgetEditorBlock::toggle);
    return header;
}

QWidget *VantoAppBudgetEditorBlock::buildPanel()
{
    auto *panel = new QWidget;
    auto *column = VantoBoxLayout::column(panel, 8);

    auto *fields = VantoBoxLayout::row(nullptr, 8);
    // Builds one labelled field and adds it to the row. The setter passed in is the only link from
    // the field to its text in the state.
    const auto field = [&](const QString &name, const QString &label, void (VantoBudgetEditorUIState::*set)(const QString &)) {
        auto *stack = VantoBoxLayout::column(nullptr, 3);
        stack->addWidget(vantoPlainLabel(new QLabel(panel), label, vantoSystemFont(10.5, QFont::Medium),
                                         VantoGlassTokens::textSecondary()));
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(name);
        edit->setPlaceholderText(t(u"Unlimited"_s, u"Limitsiz"_s));
        vantoGlassInputField(edit, 8, 8, 5);
        // textEdited is sent for the user's typing but not for setText, so a text written from the
        // state does not come back as an edit.
        connect(edit, &QLineEdit::textEdited, &m_uiState, set);
        stack->addWidget(edit);
        fields->addLayout(stack);
        return edit;
    };
    m_daily = field(u"dailyLimit"_s, t(u"Daily Cap (cr)"_s, u"Günlük Limit (kr)"_s), &VantoBudgetEditorUIState::setDailyLimitText);
    m_monthly = field(u"monthlyLimit"_s, t(u"Monthly Cap (cr)"_s, u"Aylık Limit (kr)"_s),
                      &VantoBudgetEditorUIState::setMonthlyLimitText);
    column->addLayout(fields);

    // The danger colour is only a start; showState sets the colour to match the message each time.
    m_message = vantoPlainLabel(new QLabel(panel), QString(), vantoSystemFont(11), VantoGlassTokens::danger());
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    auto *buttons = VantoBoxLayout::row(nullptr, 8);
    m_save = new VantoPrimaryButtonStyle(t(u"Save Caps"_s, u"Limitleri Kaydet"_s), panel);
    m_save->setObjectName(u"save"_s);
    connect(m_save, &QAbstractButton::clicked, this, &VantoAppBudgetEditorBlock::saveCaps);
    buttons->addWidget(m_save);
    m_clear = new VantoGlassButtonStyle(t(u"Clear"_s, u"Kaldır"_s), false, panel);
    m_clear->setObjectName(u"clear"_s);
    connect(m_clear, &QAbstractButton::clicked, this, &VantoAppBudgetEditorBlock::clearCaps);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    column->addLayout(buttons);
    // m_panel is the card around the content, so hiding it takes the card's frame away too.
    m_panel = new VantoGlassCard(10, 10, panel, this);
    m_panel->setObjectName(u"panel"_s);
    return m_panel;
}

// Sets every changing part except the two fields from the current state and store, so it can be
// called in any order and any number of times.
void VantoAppBudgetEditorBlock::showState()
{
    const bool open = m_uiState.isExpanded();
    m_chevron->setSymbolName(open ? u"chevron.down"_s : u"chevron.right"_s);
    // The button opens the editor: a verb of its own, apart from the menu named "Edit".
    m_headerAction->setText(open ? t(u"Hide"_s, u"Gizle"_s) : vantoText(u"Edit"_s, u"Düzenle"_s, u"action.edit"_s, m_language));
    m_panel->setVisible(open);

    const std::optional<QString> error = m_uiState.validationError();
    // One label serves both messages and the error wins: with an error and a notice both set, only
    // the error is shown.
    const std::optional<QString> notice = error ? std::nullopt : m_uiState.savedNotice();
    // The name tells which kind of message the label holds; with neither it stays "savedNotice"
    // and the label is hidden.
    m_message->setObjectName(error ? u"validationError"_s : u"savedNotice"_s);
    m_message->setText(error.value_or(notice.value_or(QString())));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, error ? VantoGlassTokens::danger() : VantoGlassTokens::success());
    m_message->setPalette(palette);
    m_message->setVisible(error || notice);

    // Without a store this is false and there is no budget, so Save is enabled and Clear is
    // hidden.
    const bool saving = m_store && m_store->isSavingBudget();
    m_save->setBusy(saving);
    m_save->setEnabled(!saving);
    const auto budget = m_store ? m_store->currentAppBudget() : std::nullopt;
    // Depends on the stored budget, not on the fields: a first cap that is typed but not saved
    // does not bring up Clear.
    m_clear->setVisible(budget && budget->hasAnyLimit());
    m_clear->setEnabled(!saving);
}
