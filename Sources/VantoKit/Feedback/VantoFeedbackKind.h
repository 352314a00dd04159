#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// What a user's feedback is about. The raw value is what the feedback page's "type" query
// item and the submission's "type" field carry.
class VantoFeedbackKind {
public:
    enum Case : quint8 { bug, feature, newApp, general };

    constexpr VantoFeedbackKind(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoFeedbackKind a, VantoFeedbackKind b) { return a.m_case == b.m_case; }

    // bug, feature, newApp, general.
    static QList<VantoFeedbackKind> allCases();
    // Exactly "bug", "feature", "new_app" or "general", case-sensitive.
    static std::optional<VantoFeedbackKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString symbolName() const;
    QString title(VantoLanguage language) const;

private:
    Case m_case;
};
