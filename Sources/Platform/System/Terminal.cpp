/*
 * Asks isatty(3), whose 0 covers errors such as a closed descriptor too.
 */
#include "Platform/System/Terminal.h"

#include <unistd.h>

namespace Platform {

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

} // namespace Platform
