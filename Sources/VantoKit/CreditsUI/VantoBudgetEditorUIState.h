#pragma once

#include "VantoKit/Credits/VantoAppBudgetStatus.h"

#include <QObject>
#include <QString>

#include <optional>

// What the budget editor shows: whether its panel is open, the two typed caps and its two
// messages. Main thread; signals only on change.
class VantoBudgetEditorUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setIsExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(QString dailyLimitText READ dailyLimitText WRITE setDailyLimitText NOTIFY dailyLimitTextChanged)
    Q_PROPERTY(QString monthlyLimitText READ monthlyLimitText WRITE setMonthlyLimitText NOTIFY monthlyLimitTextChanged)
    Q_PROPERTY(std::optional<QString> validationError READ validationError NOTIFY validationErrorChanged)
    Q_PROPERTY(std::optional<QString> savedNotice READ savedNotice NOTIFY savedNoticeChanged)
public:
    using QObject::QObject;

    bool isExpanded() const { return m_isExpanded; }
    QString dailyLimitText() const { return m_dailyLimitText; }
    QString monthlyLimitText() const { return m_monthlyLimitText; }
    std::optional<QString> validationError() const { return m_validationError; }
    std::optional<QString> savedNotice() const { return m_savedNotice; }

    void setIsExpanded(bool expanded);
    void setDailyLimitText(const QString &text);
    void setMonthlyLimitText(const QString &text);
    void setValidationError(const std::optional<QString> &error);
    void setSavedNotice(const std::optional<QString> &notice);

    // Both fields from the budget's caps (empty without one); clears the validation error.
    void hydrate(const std::optional<VantoAppBudgetStatus> &budget);

signals:
    void isExpandedChanged(bool expanded);
    void dailyLimitTextChanged(const QString &text);
    void monthlyLimitTextChanged(const QString &text);
    void validationErrorChanged();
    void savedNoticeChanged();

private:
    bool m_isExpanded = false;
    QString m_dailyLimitText;
    QString m_monthlyLimitText;
    std::optional<QString> m_validationError;
    std::optional<QString> m_savedNotice;
};
