#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

// The launcher inside every clone's shortcut. An in-place clone's launcher becomes the
// application itself; any other reads its configuration from its bundle or from the file
// after "--config", and runs the web app or keeps the application's proxy.
namespace ParvelLauncherMain {

int main(int argc, char **argv);

} // namespace ParvelLauncherMain
