#pragma once

#include "VantoKit/Foundation/Async/VantoSleeper.h"

// The studio's pauses go through the kit's sleeper.
using Sleeper = VantoSleeper;
