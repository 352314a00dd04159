#pragma once

#include <QtGlobal>

#include <optional>

// The translation of the kit's hot-key description (Mac virtual key codes, Carbon modifier
// masks) into X11 terms.
namespace Platform::X11KeySymbols {

// The keysym of a Mac virtual key code; nothing for a key without an X11 counterpart.
std::optional<quint32> keysymForStoredKeyCode(quint32 keyCode);
// The Mac virtual key code of a keysym, the inverse of keysymForStoredKeyCode. A key pressed with
// Shift counts as its own key: upper-case letters, the shifted symbols of the US layout and
// the left tab give the key they sit on. Nothing for a keysym without a Mac key.
std::optional<quint32> storedKeyCodeForKeysym(quint32 keysym);

// X11 modifier mask: command → Super (Mod4), shift → Shift, option → Alt (Mod1),
// control → Control. Other Carbon bits have no counterpart and are dropped.
quint16 modifiersForCarbon(quint32 modifierMask);

} // namespace Platform::X11KeySymbols
