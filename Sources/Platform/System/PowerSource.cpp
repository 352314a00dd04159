/*
 * Reads the type and state files of each supply directory. One online mains or USB supply settles
 * the answer at once, while a discharging battery is only remembered, because a later entry may
 * still be an online supply.
 */
#include "Platform/System/PowerSource.h"

#include <QDir>
#include <QFile>

namespace Platform {
namespace {

QString attribute(const QDir &supply, const char *name)
{
    QFile file(supply.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends these values with a newline, which would defeat the exact comparisons below
    // if it stayed.
    return QString::fromLatin1(file.read(256)).trimmed();
}

} // namespace

bool isRunningOnBattery(const QString &powerSupplyRoot)
{
    const QDir root(powerSupplyRoot);
    bool discharging = false;
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QDir supply(root.filePath(name));
        const QString type = attribute(supply, "type");
        if ((type == QLatin1String("Mains") || type == QLatin1String("USB")) &&
            attribute(supply, "online") == QLatin1String("1"))
            return false;
        if (type == QLatin1String("Battery") && attribute(supply, "status") == QLatin1String("Discharging"))
            discharging = true;
    }
    return discharging;
}

} // namespace Platform
