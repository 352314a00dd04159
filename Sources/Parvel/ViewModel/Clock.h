#pragma once

#include "VantoKit/Foundation/Async/VantoClock.h"

// The studio reads the time through the kit's clock.
using Clock = VantoClock;
