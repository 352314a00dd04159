#pragma once

#include <cstddef>

namespace Platform {

// Asks the kernel to back the whole 2 MiB pages inside a large buffer with huge pages, so
// filling it costs a fault per 2 MiB rather than per 4 KiB. Only advice: it changes nothing
// the buffer holds, and does nothing where transparent huge pages are off.
void adviseHugePages(void *data, std::size_t bytes);

} // namespace Platform
