#pragma once

#include <QByteArray>

#include <cstddef>

// Work that allocates and frees the same large buffers once per file (compression state of
// each zip entry) would otherwise hand the memory back to the system after every file and
// fault it in again for the next, which costs more than the compression itself on some
// machines. Keeping a few megabytes at the top of the heap avoids that. Process-wide and
// idempotent.
namespace Platform {

void keepHeapForRepeatedBuffers();

// Asks the kernel to back the whole 2 MiB pages inside a large buffer with huge pages, so
// filling it costs a fault per 2 MiB rather than per 4 KiB: on a virtual machine a first
// touch of a page is dear, and a long store is read into a few large buffers. Only advice:
// it changes nothing the buffer holds, and does nothing where transparent huge pages are off.
void adviseHugePages(void *data, std::size_t bytes);

// A buffer of `size` bytes, not filled, for a file read whole. One of 2 MiB or more starts on
// a 2 MiB boundary and reaches to the next one, all of it advised as huge pages. The allocator
// puts its own header before a large buffer, so adviseHugePages on one leaves out its first
// and last partial pages, and all of one of a few megabytes: a store of 1,000 clones was read
// into 820 pages faulted in one by one.
QByteArray hugePageBuffer(qsizetype size);

// Buffers of a megabyte or more get pages of their own, given back when freed. Left to itself
// the allocator raises that bound to the largest buffer freed so far, and from then on puts
// lists of thousands of records in the heap, where each one replaced leaves a hole the size
// of the list that is never given back: a studio of 10,000 clones rebuilding its shown list
// would keep tens of megabytes it no longer uses. Process-wide and idempotent.
void giveLargeBuffersBack();

// Hands back to the system the free pages every thread's heap still holds. Once a long piece
// of work is over (a start-up's reads and scans, on the main thread and on workers) what it
// freed stays with the process otherwise, counted in its resident memory for as long as it
// runs. Costs a walk of the heaps: call it after such work, not per change.
void giveFreeHeapBack();

} // namespace Platform
