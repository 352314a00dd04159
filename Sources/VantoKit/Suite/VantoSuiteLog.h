#pragma once

#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

// Where the suite integration notes what it cannot tell its caller (a background tool run's
// outcome, the real cause of a failed envelope write).
namespace VantoSuiteLog {

// The running application's own log: named after its suite identity ("Parvel"), else after
// the program.
VantoAppLogger &logger();

} // namespace VantoSuiteLog
