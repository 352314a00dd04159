#include "Platform/X11/X11KeySymbols.h"

#include <utility>

namespace Platform::X11KeySymbols {
namespace {

// Mac virtual key code → X11 keysym. Letters and punctuation name the unshifted symbol of
// the US layout, which is where the Mac codes sit.
constexpr std::pair<quint32, quint32> keyTable[] = {
    {0x00, 0x0061}, // A
    {0x01, 0x0073}, // S
    {0x02, 0x0064}, // D
    {0x03, 0x0066}, // F
    {0x04, 0x0068}, // H
    {0x05, 0x0067}, // G
    {0x06, 0x007a}, // Z
    {0x07, 0x0078}, // X
    {0x08, 0x0063}, // C
    {0x09, 0x0076}, // V
    {0x0B, 0x0062}, // B
    {0x0C, 0x0071}, // Q
    {0x0D, 0x0077}, // W
    {0x0E, 0x0065}, // E
    {0x0F, 0x0072}, // R
    {0x10, 0x0079}, // Y
    {0x11, 0x0074}, // T
    {0x12, 0x0031}, // 1
    {0x13, 0x0032}, // 2
    {0x14, 0x0033}, // 3
    {0x15, 0x0034}, // 4
    {0x16, 0x0036}, // 6
    {0x17, 0x0035}, // 5
    {0x18, 0x003d}, // =
    {0x19, 0x0039}, // 9
    {0x1A, 0x0037}, // 7
    {0x1B, 0x002d}, // -
    {0x1C, 0x0038}, // 8
    {0x1D, 0x0030}, // 0
    {0x1E, 0x005d}, // ]
    {0x1F, 0x006f}, // O
    {0x20, 0x0075}, // U
    {0x21, 0x005b}, // [
    {0x22, 0x0069}, // I
    {0x23, 0x0070}, // P
    {0x24, 0xff0d}, // Return
    {0x25, 0x006c}, // L
    {0x26, 0x006a}, // J
    {0x27, 0x0027}, // '
    {0x28, 0x006b}, // K
    {0x29, 0x003b}, // ;
    {0x2A, 0x005c}, // backslash
    {0x2B, 0x002c}, // ,
    {0x2C, 0x002f}, // /
    {0x2D, 0x006e}, // N
    {0x2E, 0x006d}, // M
    {0x2F, 0x002e}, // .
    {0x30, 0xff09}, // Tab
    {0x31, 0x0020}, // Space
    {0x32, 0x0060}, // `
    {0x33, 0xff08}, // Delete (backspace)
    {0x35, 0xff1b}, // Escape
    {0x36, 0xffec}, // right Command → Super_R
    {0x37, 0xffeb}, // Command → Super_L
    {0x38, 0xffe1}, // Shift_L
    {0x39, 0xffe5}, // Caps_Lock
    {0x3A, 0xffe9}, // Option → Alt_L
    {0x3B, 0xffe3}, // Control_L
    {0x3C, 0xffe2}, // Shift_R
    {0x3D, 0xffea}, // right Option → Alt_R
    {0x3E, 0xffe4}, // Control_R
    {0x40, 0xffce}, // F17
    {0x41, 0xffae}, // keypad .
    {0x43, 0xffaa}, // keypad *
    {0x45, 0xffab}, // keypad +
    {0x47, 0xff7f}, // keypad Clear sits where Num_Lock is
    {0x48, 0x1008ff13}, // volume up
    {0x49, 0x1008ff11}, // volume down
    {0x4A, 0x1008ff12}, // mute
    {0x4B, 0xffaf}, // keypad /
    {0x4C, 0xff8d}, // keypad Enter
    {0x4E, 0xffad}, // keypad -
    {0x4F, 0xffcf}, // F18
    {0x50, 0xffd0}, // F19
    {0x51, 0xffbd}, // keypad =
    {0x52, 0xffb0}, // keypad 0
    {0x53, 0xffb1}, // keypad 1
    {0x54, 0xffb2}, // keypad 2
    {0x55, 0xffb3}, // keypad 3
    {0x56, 0xffb4}, // keypad 4
    {0x57, 0xffb5}, // keypad 5
    {0x58, 0xffb6}, // keypad 6
    {0x59, 0xffb7}, // keypad 7
    {0x5A, 0xffd1}, // F20
    {0x5B, 0xffb8}, // keypad 8
    {0x5C, 0xffb9}, // keypad 9
    {0x60, 0xffc2}, // F5
    {0x61, 0xffc3}, // F6
    {0x62, 0xffc4}, // F7
    {0x63, 0xffc0}, // F3
    {0x64, 0xffc5}, // F8
    {0x65, 0xffc6}, // F9
    {0x67, 0xffc8}, // F11
    {0x69, 0xffca}, // F13
    {0x6A, 0xffcd}, // F16
    {0x6B, 0xffcb}, // F14
    {0x6D, 0xffc7}, // F10
    {0x6F, 0xffc9}, // F12
    {0x71, 0xffcc}, // F15
    {0x72, 0xff6a}, // Help
    {0x73, 0xff50}, // Home
    {0x74, 0xff55}, // Page Up
    {0x75, 0xffff}, // forward Delete
    {0x76, 0xffc1}, // F4
    {0x77, 0xff57}, // End
    {0x78, 0xffbf}, // F2
    {0x79, 0xff56}, // Page Down
    {0x7A, 0xffbe}, // F1
    {0x7B, 0xff51}, // Left
    {0x7C, 0xff53}, // Right
    {0x7D, 0xff54}, // Down
    {0x7E, 0xff52}, // Up
};

// Shifted keysym → the keysym of the key it is typed on (US layout).
constexpr std::pair<quint32, quint32> shiftedTable[] = {
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'}, {'*', '8'},
    {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'}, {'|', '\\'}, {':', ';'},
    {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'}, {'~', '`'},
    {0xfe20, 0xff09}, // ISO_Left_Tab → Tab
};

constexpr quint32 carbonCommand = 0x100;
constexpr quint32 carbonShift = 0x200;
constexpr quint32 carbonOption = 0x800;
constexpr quint32 carbonControl = 0x1000;

constexpr quint16 x11Shift = 1 << 0;
constexpr quint16 x11Control = 1 << 2;
constexpr quint16 x11Mod1 = 1 << 3;
constexpr quint16 x11Mod4 = 1 << 6;

} // namespace

std::optional<quint32> keysymForStoredKeyCode(quint32 keyCode)
{
    for (const auto &[mac, keysym] : keyTable)
        if (mac == keyCode)
            return keysym;
    return std::nullopt;
}

std::optional<quint32> storedKeyCodeForKeysym(quint32 keysym)
{
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    for (const auto &[shifted, base] : shiftedTable)
        if (shifted == keysym)
            keysym = base;
    for (const auto &[mac, sym] : keyTable)
        if (sym == keysym)
            return mac;
    return std::nullopt;
}

quint16 modifiersForCarbon(quint32 modifierMask)
{
    quint16 mask = 0;
    if (modifierMask & carbonCommand)
        mask |= x11Mod4;
    if (modifierMask & carbonShift)
        mask |= x11Shift;
    if (modifierMask & carbonOption)
        mask |= x11Mod1;
    if (modifierMask & carbonControl)
        mask |= x11Control;
    return mask;
}

} // namespace Platform::X11KeySymbols
