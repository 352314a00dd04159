/*
 * Hands the arguments to ParvelLauncherMain::main and exits with its result.
 */
#include "ParvelLauncher/ParvelLauncherMain.h"

int main(int argc, char **argv)
{
    return ParvelLauncherMain::main(argc, argv);
}
