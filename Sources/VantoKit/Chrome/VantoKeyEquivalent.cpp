/*
 * Turns a menu's key equivalent and modifier mask into a Qt shortcut: modifiers first, then the
 * table of named keys, then the character itself. Input that names no key gives an empty sequence.
 */
#include "VantoKit/Chrome/VantoKeyEquivalent.h"

#include "VantoKit/Chrome/VantoMenuElement.h"

#include <utility>

namespace {

// Control characters and AppKit's function-key characters that name keys.
constexpr std::pair<char16_t, Qt::Key> kSpecialKeys[] = {
    {u'\r', Qt::Key_Return},
    {0x03, Qt::Key_Enter},
    {0x08, Qt::Key_Backspace},
    {0x7f, Qt::Key_Backspace},
    {u'\t', Qt::Key_Tab},
    {0x1b, Qt::Key_Escape},
    {u' ', Qt::Key_Space},
    {0xf700, Qt::Key_Up},
    {0xf701, Qt::Key_Down},
    {0xf702, Qt::Key_Left},
    {0xf703, Qt::Key_Right},
    {0xf704, Qt::Key_F1},
    {0xf705, Qt::Key_F2},
    {0xf706, Qt::Key_F3},
    {0xf707, Qt::Key_F4},
    {0xf708, Qt::Key_F5},
    {0xf709, Qt::Key_F6},
    {0xf70a, Qt::Key_F7},
    {0xf70b, Qt::Key_F8},
    {0xf70c, Qt::Key_F9},
    {0xf70d, Qt::Key_F10},
    {0xf70e, Qt::Key_F11},
    {0xf70f, Qt::Key_F12},
    {0xf728, Qt::Key_Delete},
    {0xf729, Qt::Key_Home},
    {0xf72b, Qt::Key_End},
    {0xf72c, Qt::Key_PageUp},
    {0xf72d, Qt::Key_PageDown},
};

} // namespace

QKeySequence vantoShortcut(const QString &keyEquivalent, quint64 modifiers)
{
    // One UTF-16 unit is expected, so a character outside the basic plane is refused too.
    if (keyEquivalent.size() != 1)
        return {};
    const QChar character = keyEquivalent.front();
    Qt::KeyboardModifiers qtModifiers;
    // On macOS, Qt's ControlModifier is the Command key and MetaModifier the Control key, hence
    // the crossed names.
    if (modifiers & VantoModifier::command)
        qtModifiers |= Qt::ControlModifier;
    if (modifiers & VantoModifier::shift)
        qtModifiers |= Qt::ShiftModifier;
    if (modifiers & VantoModifier::option)
        qtModifiers |= Qt::AltModifier;
    if (modifiers & VantoModifier::control)
        qtModifiers |= Qt::MetaModifier;

    // Must come before the printable test, which would refuse space, Tab and the function-key
    // characters.
    for (const auto &[code, key] : kSpecialKeys)
        if (character.unicode() == code)
            return QKeySequence(QKeyCombination(qtModifiers, key));
    if (!character.isPrint() || character.isSpace())
        return {};
    // Qt names a character's key by its upper-case form; a key equivalent written in upper
    // case asks for Shift.
    if (character.isUpper() && character.toLower() != character)
        qtModifiers |= Qt::ShiftModifier;
    // "N" with Command becomes Ctrl+Shift+N, while "n" gives Ctrl+N.
    return QKeySequence(QKeyCombination(qtModifiers, Qt::Key(character.toUpper().unicode())));
}
