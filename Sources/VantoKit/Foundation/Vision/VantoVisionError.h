#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <stdexcept>

// An image that could not be analysed. Codes of the domain "VantoVisionServices".
class VantoVisionError : public std::exception {
public:
    enum class Code : int {
        // "Could not compute image feature print."
        featurePrintUnavailable = 1,
        unreadableImage = 2,
        imageTooLarge = 3,
        // The recognition engine failed; `reason` says why, in the engine's English.
        recognitionFailed = 4,
    };

    explicit VantoVisionError(Code code, QString reason = {});

    static QString domain() { return QStringLiteral("VantoVisionServices"); }
    Code code() const { return m_code; }
    QString reason() const { return m_reason; }

    QString localizedDescription(VantoLanguage language) const;
    QString localizedDescription() const { return localizedDescription(VantoLanguage::current()); }
    const char *what() const noexcept override;

private:
    Code m_code;
    QString m_reason;
    mutable QByteArray m_what;
};
