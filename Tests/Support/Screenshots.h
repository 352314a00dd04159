#pragma once

#include <QImage>
#include <QString>

// Where view tests leave a picture of what they show, to be looked at:
// <build>/screenshots/<suite>/<name>.png. Returns the path, empty when it could not be saved.
namespace Screenshots {

QString save(const QImage &image, const QString &suite, const QString &name);

} // namespace Screenshots
