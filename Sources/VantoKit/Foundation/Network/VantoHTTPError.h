#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Why an HTTP request got no answer. The description is worked out in the interface
// language of the moment it is read; `detail` is the network layer's own English reason.
class VantoHTTPError : public std::exception {
public:
    enum class Kind {
        invalidRequest,
        cannotConnect,
        timedOut,
        connectionLost,
        cancelled,
        failed,
        // A redirect that was not followed: to another origin while the request carried
        // credentials (`detail` is its host), one without a usable address (`detail` is the
        // Location as sent), or one too many.
        redirectToOtherHost,
        unusableRedirect,
        tooManyRedirects,
    };

    explicit VantoHTTPError(Kind kind, QString detail = {}, int status = 0);

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // The redirect's status; 0 for the other kinds.
    int status() const { return m_status; }

    QString errorDescription(VantoLanguage language) const;
    QString errorDescription() const { return errorDescription(VantoLanguage::current()); }
    const char *what() const noexcept override;

private:
    Kind m_kind;
    QString m_detail;
    int m_status = 0;
    mutable QByteArray m_what;
};
