#pragma once

#include "Platform/System/Bundle.h"

#include <QString>
#include <QStringList>

#include <optional>

// The kit's data files travel in "VantoKit_VantoKit.bundle" beside the application's own
// resources rather than inside the executables.
namespace VantoKitResourceBundle {

QString bundleName(); // "VantoKit_VantoKit.bundle"

// Where to look, in order: the main bundle's resources, the resources of the bundle that
// holds the kit's code, then the main bundle's own folder.
QStringList candidateFolders(const Platform::Bundle &mainBundle, const Platform::Bundle &codeBundle);
// The first candidate that holds the bundle. When none does, says so on the log and gives
// nothing: a missing kit bundle is an installation error with no fallback.
std::optional<Platform::Bundle> find(const QStringList &candidateFolders);

// The running program's kit bundle, looked up once per process on first use (from any
// thread) and kept. The kit is linked into each program, so the bundle holding its code is
// the main bundle.
const std::optional<Platform::Bundle> &shared();

} // namespace VantoKitResourceBundle
