#include "Platform/Files/HeapTuning.h"

#include <cstdint>
#include <mutex>
#include <new>

#include <malloc.h>
#include <sys/mman.h>

namespace Platform {

void keepHeapForRepeatedBuffers()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TOP_PAD, 8 * 1024 * 1024); });
}

void adviseHugePages(void *data, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(hugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

QByteArray hugePageBuffer(qsizetype size)
{
    constexpr qsizetype hugePage = 2 << 20;
    if (size < hugePage)
        return QByteArray(size, Qt::Uninitialized);
    // Whole pages, the terminating null included: the last one is faulted in whole anyway.
    const qsizetype capacity = (size + 1 + hugePage - 1) / hugePage * hugePage;
    QArrayData *header = nullptr;
    void *data = QArrayData::allocate(&header, 1, hugePage, capacity);
    if (!data)
        throw std::bad_alloc();
    ::madvise(data, size_t(capacity), MADV_HUGEPAGE);
    // Qt counts the room from the first byte after the header: the padding before the page is
    // room at the front, and the array's capacity stays what was allocated after it.
    header->alloc += static_cast<char *>(data) - QTypedArrayData<char>::dataStart(header, alignof(QTypedArrayData<char>::AlignmentDummy));
    QByteArray bytes(QByteArray::DataPointer(static_cast<QTypedArrayData<char> *>(header), static_cast<char *>(data), size));
    static_cast<char *>(data)[size] = '\0';
    return bytes;
}

void giveLargeBuffersBack()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
}

void giveFreeHeapBack()
{
    malloc_trim(0);
}

} // namespace Platform
