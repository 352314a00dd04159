#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <stdexcept>

// Errors around external tools. The runner itself throws only `cancelled` (and
// VantoProcessLaunchError when a program cannot be started).
class VantoProcessError : public std::exception {
public:
    enum class Kind { binaryNotFound, nonZeroExit, cancelled };

    static VantoProcessError binaryNotFound(const QString &name);
    static VantoProcessError nonZeroExit(qint32 code, const QString &standardError);
    static VantoProcessError cancelled();

    Kind kind() const { return m_kind; }
    QString toolName() const { return m_text; }
    qint32 code() const { return m_code; }
    QString standardError() const { return m_text; }

    QString localizedDescription(VantoLanguage language) const;
    QString localizedDescription() const { return localizedDescription(VantoLanguage::current()); }
    const char *what() const noexcept override;

    // Case and payload; the cached what() text plays no part.
    friend bool operator==(const VantoProcessError &a, const VantoProcessError &b)
    {
        return a.m_kind == b.m_kind && a.m_text == b.m_text && a.m_code == b.m_code;
    }

private:
    VantoProcessError(Kind kind, QString text, qint32 code);

    Kind m_kind;
    QString m_text;
    qint32 m_code = 0;
    mutable QByteArray m_what;
};

// The platform's error for a program that could not be started (missing, not executable).
class VantoProcessLaunchError : public std::runtime_error {
public:
    VantoProcessLaunchError(const QString &executable, int errorNumber);
    int errorNumber() const { return m_errorNumber; }

private:
    int m_errorNumber;
};
