#pragma once

#include "Platform/Formats/Json.h"

#include <QHashFunctions>
#include <QJsonObject>

// A global hot key: the Mac virtual key code of the key and a Carbon modifier mask
// (command 256, shift 512, option 2048, control 4096).
struct VantoHotkeyDescriptor {
    quint32 keyCode = 0;
    quint32 modifierMask = 0;

    static constexpr quint32 cmdShiftFlag = 768;
    static constexpr quint32 cmdOptionFlag = 2304;

    // Both keys are required; a missing, null or mistyped one throws Json::DecodeError.
    static VantoHotkeyDescriptor fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    friend bool operator==(const VantoHotkeyDescriptor &, const VantoHotkeyDescriptor &) = default;
};

size_t qHash(const VantoHotkeyDescriptor &descriptor, size_t seed = 0) noexcept;
