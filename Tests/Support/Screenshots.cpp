/*
 * Places pictures in a screenshots folder beside the binary folder, one subfolder per suite; an
 * empty path reports failure.
 */
#include "Support/Screenshots.h"

#include <QDir>

QString Screenshots::path(const QString &suite, const QString &name)
{
    // With binaries in "/b/bin", suite "S" gives "/b/screenshots/S".
    const QString folder = QDir::cleanPath(QStringLiteral(PARVEL_BIN_DIR "/../screenshots/") + suite);
    if (!QDir().mkpath(folder))
        return {};
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

QString Screenshots::save(const QImage &image, const QString &suite, const QString &name)
{
    const QString file = path(suite, name);
    if (file.isEmpty() || !image.save(file))
        return {};
    return file;
}
