#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Why an HTTP request got no answer. The description is worked out in the interface
// language of the moment it is read; `detail` is the network layer's own English reason.
class VantoHTTPError : public std::exception {
public:
    enum class Kind { invalidRequest, cannotConnect, timedOut, connectionLost, cancelled, failed };

    explicit VantoHTTPError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }

    QString errorDescription(VantoLanguage language) const;
    QString errorDescription() const { return errorDescription(VantoLanguage::current()); }
    const char *what() const noexcept override;

private:
    Kind m_kind;
    QString m_detail;
    mutable QByteArray m_what;
};
