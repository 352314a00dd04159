/*
 * Reads a bundle's entitlements from a property list at a fixed place inside it, and turns a
 * FileError into an empty result, so callers need not catch anything.
 */
#include "Platform/System/CodeSignature.h"

#include "Platform/Files/FileError.h"
#include "Platform/Formats/PropertyList.h"

namespace Platform::CodeSignature {

QString entitlementsPath(const QString &bundlePath)
{
    return bundlePath + QStringLiteral("/Contents/Resources/entitlements.plist");
}

std::optional<QVariantMap> entitlements(const QString &bundlePath)
{
    try {
        return PropertyList::readDictionary(entitlementsPath(bundlePath));
    } catch (const FileError &) {
        return std::nullopt;
    }
}

} // namespace Platform::CodeSignature
