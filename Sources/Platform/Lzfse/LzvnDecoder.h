#pragma once

#include "Platform/Lzfse/LzfseOutput.h"

#include <cstddef>
#include <cstdint>

namespace Platform::Lzfse {

// Decodes the LZVN opcodes of a "bvxn" block's payload into `output`, up to the end-of-stream
// opcode. False on an undefined opcode, an operand or literal run past the payload, a match
// outside the output, or a payload without end-of-stream.
bool decodeLzvn(const uint8_t *payload, size_t size, LzfseOutput &output);

} // namespace Platform::Lzfse
