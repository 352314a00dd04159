/*
 * Holds the editor's state and announces its changes: each setter passes its field and signal to
 * vantoAssign, so views react to signals and need not ask. The setters are independent, so setting
 * an error leaves the saved notice as it is.
 */
#include "VantoKit/CreditsUI/VantoBudgetEditorUIState.h"

#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

void VantoBudgetEditorUIState::setIsExpanded(bool expanded)
{
    vantoAssign(m_isExpanded, expanded, this, &VantoBudgetEditorUIState::isExpandedChanged);
}

void VantoBudgetEditorUIState::setDailyLimitText(const QString &text)
{
    vantoAssign(m_dailyLimitText, text, this, &VantoBudgetEditorUIState::dailyLimitTextChanged);
}

void VantoBudgetEditorUIState::setMonthlyLimitText(const QString &text)
{
    vantoAssign(m_monthlyLimitText, text, this, &VantoBudgetEditorUIState::monthlyLimitTextChanged);
}

void VantoBudgetEditorUIState::setValidationError(const std::optional<QString> &error)
{
    vantoAssign(m_validationError, error, this, &VantoBudgetEditorUIState::validationErrorChanged);
}

void VantoBudgetEditorUIState::setSavedNotice(const std::optional<QString> &notice)
{
    vantoAssign(m_savedNotice, notice, this, &VantoBudgetEditorUIState::savedNoticeChanged);
}

// Does not touch the saved notice or the expanded flag; the caller handles those.
void VantoBudgetEditorUIState::hydrate(const std::optional<VantoAppBudgetStatus> &budget)
{
    // Without a budget both texts become empty, which the editor reads as unlimited.
    setDailyLimitText(budget ? VantoCreditsUIFormatter::editableNumberText(budget->dailyLimitCredits) : QString());
    setMonthlyLimitText(budget ? VantoCreditsUIFormatter::editableNumberText(budget->monthlyLimitCredits) : QString());
    setValidationError(std::nullopt);
}
