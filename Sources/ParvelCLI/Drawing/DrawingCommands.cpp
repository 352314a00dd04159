#include "ParvelCLI/Drawing/DrawingCommands.h"

namespace ParvelCLI {

const DrawingCommands &drawingCommands()
{
    static const DrawingCommands commands{
        .createApp = runCreateApp,
        .createWeb = runCreateWeb,
        .rebuild = runRebuild,
        .migrateProfiles = runMigrateProfiles,
        .import = runImport,
    };
    return commands;
}

} // namespace ParvelCLI
