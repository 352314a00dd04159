#include "Platform/System/CodeSignature.h"

#include "Platform/Formats/PropertyList.h"

namespace Platform::CodeSignature {

QString entitlementsPath(const QString &bundlePath)
{
    return bundlePath + QStringLiteral("/Contents/Resources/entitlements.plist");
}

std::optional<QVariantMap> entitlements(const QString &bundlePath)
{
    return PropertyList::readDictionary(entitlementsPath(bundlePath));
}

} // namespace Platform::CodeSignature
