#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Why a feedback submission did not go through. The description is worked out each time it
// is read, in the interface language of that moment.
class VantoFeedbackError : public std::exception {
public:
    enum class Kind { tooManyScreenshots, screenshotTooLarge, serverRejected, networkFailure, invalidEndpoint, invalidEmail, messageTooShort };

    static VantoFeedbackError tooManyScreenshots(int max);
    static VantoFeedbackError screenshotTooLarge(int maxMB);
    static VantoFeedbackError serverRejected(const QString &message);
    static VantoFeedbackError networkFailure(const QString &reason);
    static VantoFeedbackError invalidEndpoint();
    static VantoFeedbackError invalidEmail();
    static VantoFeedbackError messageTooShort();

    Kind kind() const { return m_kind; }
    int limit() const { return m_limit; }      // max or maxMB
    QString text() const { return m_text; }   // the server's message or the failure's reason

    QString errorDescription(VantoLanguage language) const;
    QString errorDescription() const { return errorDescription(VantoLanguage::current()); }
    const char *what() const noexcept override;

    friend bool operator==(const VantoFeedbackError &a, const VantoFeedbackError &b)
    {
        return a.m_kind == b.m_kind && a.m_limit == b.m_limit && a.m_text == b.m_text;
    }

private:
    VantoFeedbackError(Kind kind, int limit, QString text);

    Kind m_kind;
    int m_limit = 0;
    QString m_text;
    mutable QByteArray m_what;
};
