#pragma once

#include "VantoKit/Foundation/Versions/VantoVersionBumpKind.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A version text or release step that the version policy rejects. The descriptions exist in
// English only.
class VantoSemVerError : public std::exception {
public:
    enum class Kind { invalidFormat, downgradeNotAllowed, multiStepJumpBlocked, unexpectedBumpKind, bumpOverflow };

    static VantoSemVerError invalidFormat(const QString &text);
    static VantoSemVerError downgradeNotAllowed(const QString &from, const QString &to);
    static VantoSemVerError multiStepJumpBlocked(const QString &from, const QString &to);
    static VantoSemVerError unexpectedBumpKind(VantoVersionBumpKind expected, const QString &from, const QString &to);
    // The step would take a number past the largest 64-bit integer.
    static VantoSemVerError bumpOverflow(VantoVersionBumpKind kind, const QString &from);

    Kind kind() const { return m_kind; }
    // The rejected text of invalidFormat.
    QString text() const { return m_from; }
    QString from() const { return m_from; }
    QString to() const { return m_to; }
    VantoVersionBumpKind bumpKind() const { return m_bumpKind; }

    QString errorDescription() const;
    const char *what() const noexcept override;

    friend bool operator==(const VantoSemVerError &a, const VantoSemVerError &b)
    {
        return a.m_kind == b.m_kind && a.m_from == b.m_from && a.m_to == b.m_to && a.m_bumpKind == b.m_bumpKind;
    }

private:
    VantoSemVerError(Kind kind, QString from, QString to, VantoVersionBumpKind bumpKind);

    Kind m_kind;
    QString m_from;
    QString m_to;
    VantoVersionBumpKind m_bumpKind;
    QByteArray m_what;
};
