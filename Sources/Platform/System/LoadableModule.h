#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Opens the first `file` found in `folders` that exports `entry` and returns that entry; the
// module stays loaded. Nothing, with the reasons in `error`, when no folder has a usable one.
void *loadModuleEntry(const QStringList &folders, const char *file, const char *entry, QString *error = nullptr);

} // namespace Platform
