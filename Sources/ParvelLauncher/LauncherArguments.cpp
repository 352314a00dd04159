/*
 * Splits the command line into an optional configuration path and the items to open, which are
 * normalized on the way.
 */
#include "ParvelLauncher/LauncherArguments.h"

#include "ParvelLauncher/LauncherConfig.h"

LauncherArguments LauncherArguments::parse(const QStringList &arguments)
{
    LauncherArguments parsed;
    const qsizetype configIndex = arguments.indexOf(QStringLiteral("--config"));
    if (configIndex >= 0 && configIndex + 1 < arguments.size())
        parsed.configPath = arguments.at(configIndex + 1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // With "--config a.json b", indexes 0 and 1 are skipped and b stays; a trailing "--config"
        // is skipped alone.
        if (i == configIndex || (parsed.configPath && i == configIndex + 1))
            continue;
        if (!isProcessSerialArgument(arguments.at(i)))
            parsed.openedItems.append(LauncherConfig::urlString(arguments.at(i)));
    }
    return parsed;
}
