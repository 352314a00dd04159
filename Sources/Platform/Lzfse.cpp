#include "Platform/Lzfse.h"

// Placeholder until the decoder lands: every stream reads as corrupt.
std::optional<QByteArray> Platform::Lzfse::decompress(const QByteArray &, qsizetype)
{
    return std::nullopt;
}
