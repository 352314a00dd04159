#pragma once

#include <QtGlobal>

#include <optional>

// The translation of the kit's hot-key description (Mac virtual key codes, Carbon modifier
// masks) into X11 terms.
namespace Platform::X11KeySymbols {

// The keysym of a Mac virtual key code; nothing for a key without an X11 counterpart.
std::optional<quint32> keysymForMacKeyCode(quint32 keyCode);

// X11 modifier mask: command → Super (Mod4), shift → Shift, option → Alt (Mod1),
// control → Control. Other Carbon bits have no counterpart and are dropped.
quint16 modifiersForCarbon(quint32 carbonModifiers);

} // namespace Platform::X11KeySymbols
