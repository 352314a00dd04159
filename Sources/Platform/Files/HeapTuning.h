#pragma once

// Work that allocates and frees the same large buffers once per file (compression state of
// each zip entry) would otherwise hand the memory back to the system after every file and
// fault it in again for the next, which costs more than the compression itself on some
// machines. Keeping a few megabytes at the top of the heap avoids that. Process-wide and
// idempotent.
namespace Platform {

void keepHeapForRepeatedBuffers();

} // namespace Platform
