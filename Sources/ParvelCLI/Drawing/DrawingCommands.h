#pragma once

#include "ParvelCLI/Commands.h"

#include <QByteArray>

// The operations of the commands that draw icons, in parvel-cli-graphics only.
namespace ParvelCLI {

void runRebuild(const QStringList &args);
void runMigrateProfiles(const QStringList &args);
void runImport(const QStringList &args);

const DrawingCommands &drawingCommands();
// The icon drawing of iconDrawingArgument, given its request: the icon file's bytes go to
// standard output, its paths are not used. Returns the exit status.
int runIconDrawing(const QByteArray &requestJson);

} // namespace ParvelCLI
