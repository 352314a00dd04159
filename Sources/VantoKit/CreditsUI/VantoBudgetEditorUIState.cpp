#include "VantoKit/CreditsUI/VantoBudgetEditorUIState.h"

#include "VantoKit/Credits/VantoCreditsUIFormatter.h"

void VantoBudgetEditorUIState::setIsExpanded(bool expanded)
{
    if (m_isExpanded != expanded)
        emit isExpandedChanged(m_isExpanded = expanded);
}

void VantoBudgetEditorUIState::setDailyLimitText(const QString &text)
{
    if (m_dailyLimitText != text)
        emit dailyLimitTextChanged(m_dailyLimitText = text);
}

void VantoBudgetEditorUIState::setMonthlyLimitText(const QString &text)
{
    if (m_monthlyLimitText != text)
        emit monthlyLimitTextChanged(m_monthlyLimitText = text);
}

void VantoBudgetEditorUIState::setValidationError(const std::optional<QString> &error)
{
    if (m_validationError == error)
        return;
    m_validationError = error;
    emit validationErrorChanged();
}

void VantoBudgetEditorUIState::setSavedNotice(const std::optional<QString> &notice)
{
    if (m_savedNotice == notice)
        return;
    m_savedNotice = notice;
    emit savedNoticeChanged();
}

void VantoBudgetEditorUIState::hydrate(const std::optional<VantoAppBudgetStatus> &budget)
{
    setDailyLimitText(budget ? VantoCreditsUIFormatter::editableNumberText(budget->dailyLimitCredits) : QString());
    setMonthlyLimitText(budget ? VantoCreditsUIFormatter::editableNumberText(budget->monthlyLimitCredits) : QString());
    setValidationError(std::nullopt);
}
