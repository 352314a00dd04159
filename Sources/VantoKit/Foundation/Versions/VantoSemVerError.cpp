/*
 * Turns each rejected version text or step into an exception that carries its operands and a ready
 * English message. The constructor is private, so errors start in the named factories, which fill
 * the fields their kind uses and put neutral values in the others. The message is composed once,
 * during construction.
 */
#include "VantoKit/Foundation/Versions/VantoSemVerError.h"

// m_what has to stay the last member declared: members are initialised in declaration order, and
// errorDescription() reads the other four.
VantoSemVerError::VantoSemVerError(Kind kind, QString from, QString to, VantoVersionBumpKind bumpKind)
    : m_kind(kind)
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_bumpKind(bumpKind)
    , m_what(errorDescription().toUtf8())
{
}

VantoSemVerError VantoSemVerError::invalidFormat(const QString &text)
{
    // The bump kind is a filler that this kind's message does not use, but operator== compares it,
    // so it must be the same every time.
    return {Kind::invalidFormat, text, QString(), VantoVersionBumpKind::build};
}

VantoSemVerError VantoSemVerError::downgradeNotAllowed(const QString &from, const QString &to)
{
    return {Kind::downgradeNotAllowed, from, to, VantoVersionBumpKind::build};
}

VantoSemVerError VantoSemVerError::multiStepJumpBlocked(const QString &from, const QString &to)
{
    return {Kind::multiStepJumpBlocked, from, to, VantoVersionBumpKind::build};
}

VantoSemVerError VantoSemVerError::unexpectedBumpKind(VantoVersionBumpKind expected, const QString &from,
                                                      const QString &to)
{
    return {Kind::unexpectedBumpKind, from, to, expected};
}

VantoSemVerError VantoSemVerError::bumpOverflow(VantoVersionBumpKind kind, const QString &from)
{
    // The target stays empty because no version exists that the step could reach.
    return {Kind::bumpOverflow, from, QString(), kind};
}

QString VantoSemVerError::errorDescription() const
{
    switch (m_kind) {
    case Kind::invalidFormat:
        return QStringLiteral("Invalid SemVer 2.0.0 string: '") + m_from +
               QStringLiteral("' (expected MAJOR.MINOR.PATCH).");
    case Kind::downgradeNotAllowed:
        return QStringLiteral("Version downgrade blocked: ") + m_from + QStringLiteral(" -> ") + m_to +
               QLatin1Char('.');
    case Kind::multiStepJumpBlocked:
        return QStringLiteral("Multi-step version jump blocked by Tavenmoor policy: ") + m_from +
               QStringLiteral(" -> ") + m_to + QStringLiteral(". Only +1 increments are permitted.");
    case Kind::unexpectedBumpKind:
        return QStringLiteral("Transition ") + m_from + QStringLiteral(" -> ") + m_to +
               QStringLiteral(" does not match requested '") + vantoVersionBumpKindNames.name(m_bumpKind) +
               QStringLiteral("' bump.");
    case Kind::bumpOverflow:
        return QStringLiteral("Version ") + m_from + QStringLiteral(" cannot take a '") +
               vantoVersionBumpKindNames.name(m_bumpKind) +
               QStringLiteral("' bump: the number would pass the largest 64-bit integer.");
    }
    // Reached only by a value outside the enumerators, as each named kind returns above.
    return {};
}

// The pointer leads into this object's own bytes and must not be used after the error is gone.
const char *VantoSemVerError::what() const noexcept { return m_what.constData(); }
