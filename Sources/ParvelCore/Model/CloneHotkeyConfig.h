#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Hotkeys/VantoHotkeyDescriptor.h"

#include <QString>

#include <optional>

// A clone's system-wide hot key: a Carbon virtual key code, a Carbon modifier mask
// (Command 0x100, Shift 0x200, Option 0x800, Control 0x1000) and the label shown for it.
// Every JSON key is required.
struct CloneHotkeyConfig {
    quint32 keyCode = 0;
    quint32 modifierMask = 0;
    QString displayLabel;

    // The form the global hot key service registers; the label plays no part.
    VantoHotkeyDescriptor descriptor() const { return {keyCode, modifierMask}; }

    // "Ctrl+Alt+Shift+Super+" for the modifiers held (Control, Option, Shift, Command), then the key's name.
    static QString formatLabel(quint32 keyCode, quint32 modifierMask,
                               const std::optional<QString> &fallbackCharacters = std::nullopt);
    // The named key, else the trimmed characters upper-cased, else "#" and the code.
    static QString keyName(quint32 keyCode, const std::optional<QString> &fallbackCharacters = std::nullopt);

    static CloneHotkeyConfig fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneHotkeyConfig &) const = default;
};
