#pragma once

#include <QImage>
#include <QString>

// Where view tests leave a picture of what they show, to be looked at:
// <build>/screenshots/<suite>/<name>.png.
namespace Screenshots {

// Saves the picture there; returns the path, empty when it could not be saved.
QString save(const QImage &image, const QString &suite, const QString &name);
// The path alone, its folder made, for a picture another program writes.
QString path(const QString &suite, const QString &name);

} // namespace Screenshots
