/*
 * Appends the suite's fixed subfolder to the per-user application-support path; computes text
 * only.
 */
#include "VantoKit/Suite/VantoSuiteTelemetryFolder.h"

#include "Platform/Files/Folders.h"

using namespace Qt::StringLiterals;

QString vantoSuiteTelemetryDirectory()
{
    return Platform::applicationSupportDirectory() + u"/Tavenmoor/SuiteTelemetry"_s;
}
