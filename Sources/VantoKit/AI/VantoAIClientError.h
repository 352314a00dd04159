/*
 * Holds one failure of the chat client as a kind plus the data that kind needs. The private
 * constructor sends callers through the named factories, which pair each kind with its fields.
 * Handlers can branch on the kind or show the description, which is built from the stored fields
 * when asked for and not stored at creation.
 */
#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// What the chat-completion client fails with besides transport (VantoHTTPError) failures.
// The description is worked out each time it is read, in the interface language of that moment.
class VantoAIClientError : public std::exception {
public:
    // A new kind needs a factory and a case in localizedDescription, or its text is empty.
    enum class Kind { appBudgetExceeded, insufficientCredits, httpError, invalidEndpoint, missingAPIKey, emptyResponse };

    static VantoAIClientError appBudgetExceeded(std::optional<QString> app, std::optional<QString> detail);
    static VantoAIClientError insufficientCredits(std::optional<QString> detail);
    static VantoAIClientError httpError(int statusCode, QString message);
    static VantoAIClientError invalidEndpoint() { return VantoAIClientError(Kind::invalidEndpoint); }
    static VantoAIClientError missingAPIKey() { return VantoAIClientError(Kind::missingAPIKey); }
    static VantoAIClientError emptyResponse() { return VantoAIClientError(Kind::emptyResponse); }

    Kind kind() const { return m_kind; }
    std::optional<QString> app() const { return m_app; }
    std::optional<QString> detail() const { return m_detail; }
    int statusCode() const { return m_statusCode; }
    QString message() const { return m_message; }

    QString localizedDescription(VantoLanguage language) const;
    QString errorDescription() const { return localizedDescription(VantoLanguage::current()); }
    // Gives the English text whatever the interface language is, unlike errorDescription.
    const char *what() const noexcept override;

    // Leaves m_what out: it is a by-product of calling what(), and must not make two otherwise
    // equal errors differ.
    friend bool operator==(const VantoAIClientError &a, const VantoAIClientError &b)
    {
        return a.m_kind == b.m_kind && a.m_app == b.m_app && a.m_detail == b.m_detail &&
               a.m_statusCode == b.m_statusCode && a.m_message == b.m_message;
    }

private:
    explicit VantoAIClientError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::optional<QString> m_app;
    std::optional<QString> m_detail;
    // Stays 0 for every kind but httpError.
    int m_statusCode = 0;
    QString m_message;
    // Mutable because what() is const yet has to store the bytes it points to.
    mutable QByteArray m_what;
};
