#pragma once

#include <QString>

namespace Platform {

// Writes the warning to standard error the first time this process meets it; later calls with
// the same text stay silent, so a periodic refresh does not repeat it.
void warnOnce(const QString &message);

} // namespace Platform
