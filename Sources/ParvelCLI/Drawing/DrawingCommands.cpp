/*
 * Hands out one shared table of the three drawing operations, built on first call.
 */
#include "ParvelCLI/Drawing/DrawingCommands.h"

namespace ParvelCLI {

const DrawingCommands &drawingCommands()
{
    static const DrawingCommands commands{
        .rebuild = runRebuild,
        .migrateProfiles = runMigrateProfiles,
        .import = runImport,
    };
    return commands;
}

} // namespace ParvelCLI
