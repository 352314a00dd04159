#pragma once

#include "VantoKit/Foundation/Async/VantoTask.h"

// The studio's operations are the kit's main-thread tasks.
template <class T>
using StudioTaskOf = VantoTask<T>;
using StudioTask = VantoTask<>;
