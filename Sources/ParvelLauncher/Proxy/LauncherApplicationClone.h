#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QStringList>

// An application clone's launcher that stays beside the application: claims the clone's
// instance name, starts the application, forwards later opens to it and plays the tray tile.
namespace LauncherApplicationClone {

// Runs until the launcher is done; the exit status.
int run(int &argc, char **argv, const CloneLaunchConfig &config, const QStringList &openedItems);

} // namespace LauncherApplicationClone
