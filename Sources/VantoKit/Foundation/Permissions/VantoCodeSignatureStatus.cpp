/*
 * Words a signature status: the stored requirement text, or a fixed word for the kinds without
 * one.
 */
#include "VantoKit/Foundation/Permissions/VantoCodeSignatureStatus.h"

QString VantoCodeSignatureStatus::requirementSummary() const
{
    switch (m_kind) {
    case Kind::stableCertificate:
    case Kind::adHocCDHash: return m_requirement;
    case Kind::unsignedCode: return QStringLiteral("unsigned");
    case Kind::unknown: return QStringLiteral("unknown");
    }
    return {};
}
