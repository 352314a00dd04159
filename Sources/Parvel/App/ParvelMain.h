#pragma once

#include "VantoKit/Chrome/VantoMainMenuDescription.h"

class ParvelAppDelegate;

// The studio program's start: the delegate, the studio's own menus (eight File items and the
// "Clones" menu), and the kit's launcher, which runs the event loop.
namespace ParvelMain {

int main(int argc, char **argv);
// The menus of the studio, acting on the delegate's view model and window.
VantoMainMenuDescription menus(ParvelAppDelegate &delegate);

} // namespace ParvelMain
