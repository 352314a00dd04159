#pragma once

#include "ParvelCLI/Commands.h"

// The operations of the commands that draw icons, in parvel-cli-graphics only.
namespace ParvelCLI {

void runCreateApp(const QStringList &args);
void runCreateWeb(const QStringList &args);
void runRebuild(const QStringList &args);
void runMigrateProfiles(const QStringList &args);
void runImport(const QStringList &args);

const DrawingCommands &drawingCommands();

} // namespace ParvelCLI
