#pragma once

namespace Platform {

// Whether standard error is a terminal, where a line redrawn in place reads as progress;
// a pipe or a file gets none.
bool standardErrorIsTerminal();

} // namespace Platform
