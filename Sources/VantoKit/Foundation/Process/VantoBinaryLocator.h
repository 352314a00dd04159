#pragma once

#include "Platform/System/Bundle.h"

#include <QString>
#include <QStringList>

#include <optional>

// Finds an executable by name: the bundle's resources ("bin/<name>", then "<name>"), the
// caller's folders, four well-known folders, then the absolute entries of PATH.
namespace VantoBinaryLocator {

std::optional<QString> locate(const QString &name, const Platform::Bundle &bundle,
                              const QStringList &extraSearchDirectories = {});

} // namespace VantoBinaryLocator
