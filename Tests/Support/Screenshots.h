#pragma once

#include <QString>

// Pictures the tests save for a person to look at, under the build folder.
namespace Screenshots {

// "<build>/screenshots/<suite>/<name>.png"; its folder is made.
QString path(const QString &suite, const QString &name);

} // namespace Screenshots
