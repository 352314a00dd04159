#pragma once

#include "ParvelCore/Model/InstalledApp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Recognises how an installed application keeps its data and which isolation fits it.
// Reads bundles only; never writes, keeps no state.
namespace AppCompatibilityDetector {

// The inspection of an ".app" bundle (the extension in any letter case) or of a desktop entry
// (its path or its id, "chromium.desktop"), or nothing when the path has another extension or
// nothing exists there. An entry's engine is read from the program its Exec line runs. A missing or broken Info.plist, frameworks
// folder or entitlements list only empties the fields they would fill; an Info.plist that is a
// pipe, a device or an oversized file is not read: Platform::FileError.
std::optional<InstalledApp> inspectApp(const QString &bundlePath);

// The requested strategy, unless it is autoDetect: then the inspected application's
// recommendation, or homeOverride without one.
IsolationStrategy resolveStrategy(IsolationStrategy requested, const std::optional<InstalledApp> &detectedApp);

// The applications directly inside ~/Applications, then inside the additional folders, then
// the desktop entries the desktop's menu lists, each inspected once, sorted by name
// (case-insensitively, in the user's locale; equal names keep their scan order). With
// `excludeParvelShortcuts`, this system's own clone shortcuts and programs are left out.
QList<InstalledApp> scanInstalledApps(const QStringList &additionalDirectories, bool excludeParvelShortcuts);

} // namespace AppCompatibilityDetector
