#include "Platform/Lzfse/LzvnDecoder.h"

namespace Platform::Lzfse {

namespace {

// Opcode layouts, L literals, M match length, D distance; the literals follow the opcode:
//   small distance    LLMMMDDD DDDDDDDD            M + 3, D < 1536
//   medium distance   101LLMMM DDDDDDMM DDDDDDDD   M + 3 (5 bits), D < 16384
//   large distance    LLMMM111 DDDDDDDD DDDDDDDD   M + 3, D little-endian
//   previous distance LLMMM110                     M + 3, the previous D
//   small match       1111MMMM                     the previous D
//   large match       11110000 MMMMMMMM            M + 16, the previous D
//   small literals    1110LLLL
//   large literals    11100000 LLLLLLLL            L + 16
// 0x06 ends the stream, 0x0E and 0x16 do nothing, 0x70-0x7F, 0xD0-0xDF and the remaining
// LLMMM110 with L = 0 are undefined.
enum class Opcode {
    SmallDistance,
    MediumDistance,
    LargeDistance,
    PreviousDistance,
    SmallMatch,
    LargeMatch,
    SmallLiterals,
    LargeLiterals,
    Nop,
    EndOfStream,
    Undefined,
};

Opcode classify(uint8_t op)
{
    if (op == 0x06)
        return Opcode::EndOfStream;
    if (op == 0x0e || op == 0x16)
        return Opcode::Nop;
    if (op >= 0xf0)
        return op == 0xf0 ? Opcode::LargeMatch : Opcode::SmallMatch;
    if (op >= 0xe0)
        return op == 0xe0 ? Opcode::LargeLiterals : Opcode::SmallLiterals;
    if (op >= 0xa0 && op < 0xc0)
        return Opcode::MediumDistance;
    if ((op >= 0x70 && op < 0x80) || (op >= 0xd0 && op < 0xe0))
        return Opcode::Undefined;
    switch (op & 7) {
    case 7:
        return Opcode::LargeDistance;
    case 6:
        return op < 0x40 ? Opcode::Undefined : Opcode::PreviousDistance;
    default:
        return Opcode::SmallDistance;
    }
}

// What one opcode asks for: its own length in bytes, the literals that follow it, then a match.
struct Instruction {
    size_t length = 1;
    size_t literals = 0;
    size_t match = 0;
    size_t distance = 0;
};

// Reads the operands of the opcode at `p`. False when they run past `end`.
bool readInstruction(Opcode kind, const uint8_t *p, const uint8_t *end, size_t previousDistance,
                     Instruction &instruction)
{
    const uint8_t op = p[0];
    const size_t available = size_t(end - p);
    const auto takes = [&](size_t length) {
        instruction.length = length;
        return length <= available;
    };
    switch (kind) {
    case Opcode::SmallDistance:
        if (!takes(2))
            return false;
        instruction.literals = op >> 6;
        instruction.match = ((op >> 3) & 7) + 3;
        instruction.distance = size_t(op & 7) << 8 | p[1];
        return true;
    case Opcode::MediumDistance: {
        if (!takes(3))
            return false;
        const size_t operand = size_t(p[1]) | size_t(p[2]) << 8;
        instruction.literals = (op >> 3) & 3;
        instruction.match = (size_t(op & 7) << 2 | (operand & 3)) + 3;
        instruction.distance = operand >> 2;
        return true;
    }
    case Opcode::LargeDistance:
        if (!takes(3))
            return false;
        instruction.literals = op >> 6;
        instruction.match = ((op >> 3) & 7) + 3;
        instruction.distance = size_t(p[1]) | size_t(p[2]) << 8;
        return true;
    case Opcode::PreviousDistance:
        instruction.literals = op >> 6;
        instruction.match = ((op >> 3) & 7) + 3;
        instruction.distance = previousDistance;
        return takes(1);
    case Opcode::SmallMatch:
        instruction.match = op & 0xf;
        instruction.distance = previousDistance;
        return takes(1);
    case Opcode::LargeMatch:
        if (!takes(2))
            return false;
        instruction.match = size_t(p[1]) + 16;
        instruction.distance = previousDistance;
        return true;
    case Opcode::SmallLiterals:
        instruction.literals = op & 0xf;
        return takes(1);
    case Opcode::LargeLiterals:
        if (!takes(2))
            return false;
        instruction.literals = size_t(p[1]) + 16;
        return true;
    case Opcode::Nop:
        return takes(1);
    case Opcode::EndOfStream:
    case Opcode::Undefined:
        break;
    }
    return false;
}

} // namespace

bool decodeLzvn(const uint8_t *payload, size_t size, LzfseOutput &output)
{
    const uint8_t *p = payload;
    const uint8_t *const end = payload + size;
    size_t previousDistance = 0;
    while (p != end) {
        const Opcode kind = classify(*p);
        if (kind == Opcode::EndOfStream)
            return true;
        Instruction instruction;
        if (!readInstruction(kind, p, end, previousDistance, instruction))
            return false;
        p += instruction.length;
        if (instruction.literals > size_t(end - p) || !output.appendLiterals(p, instruction.literals))
            return false;
        p += instruction.literals;
        if (instruction.match > 0) {
            if (!output.copyMatch(instruction.distance, instruction.match))
                return false;
            previousDistance = instruction.distance;
        }
    }
    return false;
}

} // namespace Platform::Lzfse
