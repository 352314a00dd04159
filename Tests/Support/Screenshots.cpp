#include "Support/Screenshots.h"

#include <QDir>

QString Screenshots::path(const QString &suite, const QString &name)
{
    const QString folder = QDir::cleanPath(QStringLiteral(PARVEL_BIN_DIR "/../screenshots/") + suite);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}
