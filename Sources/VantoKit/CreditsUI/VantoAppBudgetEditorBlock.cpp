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
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    for (auto signal : {&VantoBudgetEditorUIState::validationErrorChanged, &VantoBudgetEditorUIState::savedNoticeChanged})
        connect(&m_uiState, signal, this, &VantoAppBudgetEditorBlock::rebuild);
    connect(&m_uiState, &VantoBudgetEditorUIState::isExpandedChanged, this, &VantoAppBudgetEditorBlock::rebuild);
    // Typing changes only the state; a change from elsewhere (a clear) reaches the field.
    connect(&m_uiState, &VantoBudgetEditorUIState::dailyLimitTextChanged, this, [this](const QString &text) {
        if (m_daily && m_daily->text() != text)
            m_daily->setText(text);
    });
    connect(&m_uiState, &VantoBudgetEditorUIState::monthlyLimitTextChanged, this, [this](const QString &text) {
        if (m_monthly && m_monthly->text() != text)
            m_monthly->setText(text);
    });
    connect(&store, &VantoCreditsAccountStore::isSavingBudgetChanged, this, &VantoAppBudgetEditorBlock::rebuild);
    connect(&store, &VantoCreditsAccountStore::profileChanged, this, &VantoAppBudgetEditorBlock::rebuild);
    rebuild();
}

QString VantoAppBudgetEditorBlock::t(const QString &en, const QString &tr) const { return vantoText(en, tr, m_language); }

void VantoAppBudgetEditorBlock::toggle()
{
    if (!m_uiState.isExpanded()) {
        m_uiState.hydrate(m_store ? m_store->currentAppBudget() : std::nullopt);
        m_uiState.setSavedNotice(std::nullopt);
    }
    m_uiState.setIsExpanded(!m_uiState.isExpanded());
}

void VantoAppBudgetEditorBlock::saveCaps()
{
    m_uiState.setValidationError(std::nullopt);
    m_uiState.setSavedNotice(std::nullopt);
    const auto daily = VantoCreditsUIFormatter::parseLimitInput(m_uiState.dailyLimitText());
    const auto monthly = VantoCreditsUIFormatter::parseLimitInput(m_uiState.monthlyLimitText());
    if (!daily.valid || !monthly.valid) {
        m_uiState.setValidationError(t(u"Enter valid non-negative numbers (or leave blank for unlimited)."_s,
                                       u"Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın)."_s));
        return;
    }
    if (!m_store)
        return;
    m_store->saveAppBudget(std::nullopt, daily.value, monthly.value, std::nullopt).then(this, [this](bool saved) {
        if (saved)
            m_uiState.setSavedNotice(t(u"App limits updated."_s, u"Uygulama limitleri güncellendi."_s));
    });
}

void VantoAppBudgetEditorBlock::clearCaps()
{
    if (!m_store)
        return;
    m_store->deleteAppBudget(std::nullopt).then(this, [this](bool removed) {
        if (!removed)
            return;
        m_uiState.setDailyLimitText(QString());
        m_uiState.setMonthlyLimitText(QString());
        m_uiState.setValidationError(std::nullopt);
        m_uiState.setSavedNotice(t(u"Caps removed."_s, u"Limitler kaldırıldı."_s));
    });
}

void VantoAppBudgetEditorBlock::rebuild()
{
    VantoCreditsViewParts::retire(m_body);
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const bool open = m_uiState.isExpanded();
    QAbstractButton *header = VantoCreditsViewParts::plainRowButton(m_body);
    header->setObjectName(u"header"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new VantoSymbolView(open ? u"chevron.down"_s : u"chevron.right"_s, 10, VantoGlassTokens::textSecondary(), header));
    row->addWidget(vantoPlainLabel(new QLabel(header), t(u"App Spending Caps"_s, u"Uygulama Harcama Limitleri"_s),
                                   vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::textPrimary()));
    row->addStretch();
    QLabel *edit = vantoPlainLabel(new QLabel(header), open ? t(u"Hide"_s, u"Gizle"_s) : t(u"Edit"_s, u"Düzenle"_s),
                                   vantoSystemFont(11, QFont::Medium), VantoGlassTokens::textSecondary());
    edit->setObjectName(u"headerAction"_s);
    row->addWidget(edit);
    connect(header, &QAbstractButton::clicked, this, &VantoAppBudgetEditorBlock::toggle);
    column->addWidget(header);
    if (open)
        column->addWidget(buildPanel());
    m_column->addWidget(m_body);
}

QWidget *VantoAppBudgetEditorBlock::buildPanel()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    const auto field = [&](const QString &name, const QString &label, const QString &text,
                           void (VantoBudgetEditorUIState::*set)(const QString &)) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(3);
        stack->addWidget(vantoPlainLabel(new QLabel(panel), label, vantoSystemFont(10.5, QFont::Medium),
                                         VantoGlassTokens::textSecondary()));
        auto *edit = new QLineEdit(text, panel);
        edit->setObjectName(name);
        edit->setPlaceholderText(t(u"Unlimited"_s, u"Limitsiz"_s));
        vantoGlassInputField(edit, 8, 8, 5);
        connect(edit, &QLineEdit::textEdited, &m_uiState, set);
        stack->addWidget(edit);
        fields->addLayout(stack);
        return edit;
    };
    m_daily = field(u"dailyLimit"_s, t(u"Daily Cap (cr)"_s, u"Günlük Limit (kr)"_s), m_uiState.dailyLimitText(),
                    &VantoBudgetEditorUIState::setDailyLimitText);
    m_monthly = field(u"monthlyLimit"_s, t(u"Monthly Cap (cr)"_s, u"Aylık Limit (kr)"_s), m_uiState.monthlyLimitText(),
                      &VantoBudgetEditorUIState::setMonthlyLimitText);
    column->addLayout(fields);

    if (const auto error = m_uiState.validationError()) {
        QLabel *message = vantoPlainLabel(new QLabel(panel), *error, vantoSystemFont(11), VantoGlassTokens::danger());
        message->setObjectName(u"validationError"_s);
        message->setWordWrap(true);
        column->addWidget(message);
    } else if (const auto notice = m_uiState.savedNotice()) {
        QLabel *message = vantoPlainLabel(new QLabel(panel), *notice, vantoSystemFont(11), VantoGlassTokens::success());
        message->setObjectName(u"savedNotice"_s);
        column->addWidget(message);
    }

    const bool saving = m_store && m_store->isSavingBudget();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *save = new VantoPrimaryButtonStyle(t(u"Save Caps"_s, u"Limitleri Kaydet"_s), panel);
    save->setObjectName(u"save"_s);
    save->setBusy(saving);
    save->setEnabled(!saving);
    connect(save, &QAbstractButton::clicked, this, &VantoAppBudgetEditorBlock::saveCaps);
    buttons->addWidget(save);
    if (const auto budget = m_store ? m_store->currentAppBudget() : std::nullopt; budget && budget->hasAnyLimit()) {
        auto *clear = new VantoGlassButtonStyle(t(u"Clear"_s, u"Kaldır"_s), false, panel);
        clear->setObjectName(u"clear"_s);
        clear->setEnabled(!saving);
        connect(clear, &QAbstractButton::clicked, this, &VantoAppBudgetEditorBlock::clearCaps);
        buttons->addWidget(clear);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    auto *card = new VantoGlassCard(10, 10, panel, m_body);
    card->setObjectName(u"panel"_s);
    return card;
}
