#include "Platform/Files/HeapTuning.h"

#include <mutex>

#include <malloc.h>

namespace Platform {

void keepHeapForRepeatedBuffers()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TOP_PAD, 8 * 1024 * 1024); });
}

} // namespace Platform
