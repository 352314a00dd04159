#pragma once

#include <QString>

// How an application's code is signed, and whether that signature keeps the system's
// consent decisions across updates.
class VantoCodeSignatureStatus {
public:
    // `unsignedCode` is the status of code that is not signed at all.
    enum class Kind { stableCertificate, adHocCDHash, unsignedCode, unknown };

    static VantoCodeSignatureStatus stableCertificate(const QString &requirement) { return {Kind::stableCertificate, requirement}; }
    static VantoCodeSignatureStatus adHocCDHash(const QString &requirement) { return {Kind::adHocCDHash, requirement}; }
    static VantoCodeSignatureStatus unsignedCode() { return {Kind::unsignedCode, {}}; }
    static VantoCodeSignatureStatus unknown() { return {Kind::unknown, {}}; }

    Kind kind() const { return m_kind; }
    // The designated requirement's text; empty for the cases without one.
    QString requirement() const { return m_requirement; }

    bool isStableForTCC() const { return m_kind == Kind::stableCertificate; }
    // The requirement text, or "unsigned" / "unknown".
    QString requirementSummary() const;

    friend bool operator==(const VantoCodeSignatureStatus &, const VantoCodeSignatureStatus &) = default;

private:
    VantoCodeSignatureStatus(Kind kind, QString requirement)
        : m_kind(kind)
        , m_requirement(std::move(requirement))
    {
    }

    Kind m_kind;
    QString m_requirement;
};
