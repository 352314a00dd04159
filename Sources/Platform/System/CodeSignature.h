#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// What a bundle's code signature says about it. Linux bundles carry no signature, so the
// entitlements come from a plain property list inside the bundle,
// "Contents/Resources/entitlements.plist", written by whoever made the bundle.
namespace Platform::CodeSignature {

// The bundle's entitlements; nothing when the list is missing, unreadable or no dictionary.
std::optional<QVariantMap> entitlements(const QString &bundlePath);

// Where entitlements(...) looks inside a bundle.
QString entitlementsPath(const QString &bundlePath);

} // namespace Platform::CodeSignature
