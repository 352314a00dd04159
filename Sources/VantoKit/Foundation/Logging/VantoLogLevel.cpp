/*
 * Derives the upper-case label of a log level from its table name.
 */
#include "VantoKit/Foundation/Logging/VantoLogLevel.h"

QString vantoLogLevelLabel(VantoLogLevel level)
{
    return vantoLogLevelNames.name(level).toUpper();
}
