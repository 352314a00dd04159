#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The launcher's command line. "--config <path>" names a configuration file outside the
// bundle; arguments that begin with "-psn_" come from old session managers and are dropped;
// every other argument is a file or address the shortcut was opened with.
struct LauncherArguments {
    // The value after the first "--config"; nothing when there is none or it is the last.
    std::optional<QString> configPath;
    // As URL strings (LauncherConfig::urlString), in their order.
    QStringList openedItems;

    // `arguments` without the program itself.
    static LauncherArguments parse(const QStringList &arguments);
    static bool isProcessSerialArgument(QStringView argument) { return argument.startsWith(u"-psn_"); }
};
