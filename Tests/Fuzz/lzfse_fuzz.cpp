#include "Platform/Lzfse/Lzfse.h"

#include <cstddef>
#include <cstdint>

// Decodes any bytes under a small output cap. An input whose first byte is below 4 (a block
// kind; never the start of a stream) also has the rest compressed with that kind, and the
// round trip must give it back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Platform::Lzfse;
    constexpr qsizetype cap = 1 << 20;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto decoded = decompress(input, cap);
    if (decoded && decoded->size() > cap)
        __builtin_trap();
    if (size > 0 && data[0] < 4) {
        const QByteArray original = input.mid(1);
        const auto roundTrip = decompress(compress(original, BlockKind(data[0])), original.size());
        if (!roundTrip || *roundTrip != original)
            __builtin_trap();
    }
    return 0;
}
