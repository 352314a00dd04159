#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// What the credits account's own operations fail with; transport and decoding failures come
// as VantoHTTPError and Json::DecodeError instead. The description is worked out each time
// it is read, in the interface language of that moment.
class VantoCreditsError : public std::exception {
public:
    enum class Kind {
        insufficientCredits,
        serverError,
        signInFailed,
        invalidGatewayURL,
        notSignedIn,
        unauthorized,
        signInTimedOut,
        signInCancelled,
    };

    static VantoCreditsError insufficientCredits(std::optional<qint64> availableMicros);
    static VantoCreditsError serverError(int status, const QString &message);
    static VantoCreditsError signInFailed(const QString &message);
    static VantoCreditsError invalidGatewayURL() { return VantoCreditsError(Kind::invalidGatewayURL); }
    static VantoCreditsError notSignedIn() { return VantoCreditsError(Kind::notSignedIn); }
    static VantoCreditsError unauthorized() { return VantoCreditsError(Kind::unauthorized); }
    static VantoCreditsError signInTimedOut() { return VantoCreditsError(Kind::signInTimedOut); }
    static VantoCreditsError signInCancelled() { return VantoCreditsError(Kind::signInCancelled); }

    Kind kind() const { return m_kind; }
    std::optional<qint64> availableMicros() const { return m_availableMicros; }
    int status() const { return m_status; }
    // The server's message, or the sign-in failure's own text.
    QString message() const { return m_message; }

    QString errorDescription(VantoLanguage language) const;
    QString errorDescription() const { return errorDescription(VantoLanguage::current()); }
    const char *what() const noexcept override;

    friend bool operator==(const VantoCreditsError &a, const VantoCreditsError &b)
    {
        return a.m_kind == b.m_kind && a.m_availableMicros == b.m_availableMicros && a.m_status == b.m_status &&
               a.m_message == b.m_message;
    }

private:
    explicit VantoCreditsError(Kind kind, std::optional<qint64> availableMicros = std::nullopt, int status = 0,
                               QString message = {});

    Kind m_kind;
    std::optional<qint64> m_availableMicros;
    int m_status = 0;
    QString m_message;
    mutable QByteArray m_what;
};
