#include "Support/Screenshots.h"

#include <QDir>

QString Screenshots::save(const QImage &image, const QString &suite, const QString &name)
{
    const QString folder = QStringLiteral(PARVEL_BIN_DIR "/../screenshots/") + suite;
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(folder) || !image.save(path))
        return {};
    return QDir::cleanPath(path);
}
