/*
 * Reads and writes a hot key descriptor as a JSON object with two unsigned 32-bit numbers, and
 * hashes it for use as a key.
 */
#include "VantoKit/Foundation/Hotkeys/VantoHotkeyDescriptor.h"

#include <limits>

namespace {

const QString keyCodeKey = QStringLiteral("keyCode");
const QString modifiersKey = QStringLiteral("carbonModifiers");

quint32 requiredUInt32(const Json::Reader &reader, const QString &key)
{
    if (!reader.has(key))
        throw Json::DecodeError(QStringLiteral("%1: missing").arg(key));
    // Read at 64 bits so that the range check can work: 4294967296 cut to 32 bits would pass as 0.
    const quint64 value = reader.unsignedInteger(key);
    if (value > std::numeric_limits<quint32>::max())
        throw Json::DecodeError(QStringLiteral("%1: out of range").arg(key));
    return quint32(value);
}

} // namespace

VantoHotkeyDescriptor VantoHotkeyDescriptor::fromJson(const Json::Reader &reader)
{
    // Braces evaluate from left to right, so when both keys are bad the error is about the key
    // code.
    return {requiredUInt32(reader, keyCodeKey), requiredUInt32(reader, modifiersKey)};
}

QJsonObject VantoHotkeyDescriptor::toJson() const
{
    // The signed 64-bit type holds the whole unsigned 32-bit range, so large values do not turn
    // negative.
    return Json::Writer().set(keyCodeKey, qint64(keyCode)).set(modifiersKey, qint64(modifierMask)).object();
}

size_t qHash(const VantoHotkeyDescriptor &descriptor, size_t seed) noexcept
{
    return qHashMulti(seed, descriptor.keyCode, descriptor.modifierMask);
}
