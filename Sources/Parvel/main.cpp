/*
 * Passes the process arguments to ParvelMain::main and returns its exit status.
 */
#include "Parvel/App/ParvelMain.h"

int main(int argc, char **argv) { return ParvelMain::main(argc, argv); }
