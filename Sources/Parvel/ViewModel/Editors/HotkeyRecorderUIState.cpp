/*
 * Holds the recording flag and translates key presses into hot key decisions. storedKeyCode() and
 * modifierMask() turn what Qt reports into a Mac key code and Carbon bits, and respondToKey()
 * judges that pair. These three are static and neither read nor change the flag, so the caller has
 * to act on the outcome itself, including ending the recording with stopMonitoring().
 */
#include "Parvel/ViewModel/Editors/HotkeyRecorderUIState.h"

#include "Platform/X11/X11KeySymbols.h"

#include <utility>

namespace {

// Keysyms of the Qt keys that are not characters, for events that carry no keysym.
constexpr std::pair<int, quint32> qtKeySymbols[] = {
    {Qt::Key_Escape, 0xff1b},   {Qt::Key_Tab, 0xff09},      {Qt::Key_Backtab, 0xff09},   {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},   {Qt::Key_Enter, 0xff0d},    {Qt::Key_Delete, 0xffff},    {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},      {Qt::Key_Left, 0xff51},     {Qt::Key_Up, 0xff52},        {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},     {Qt::Key_PageUp, 0xff55},   {Qt::Key_PageDown, 0xff56},  {Qt::Key_Help, 0xff6a},
};

} // namespace

HotkeyRecorderUIState::HotkeyRecorderUIState(QObject *parent)
    : QObject(parent)
{
}

void HotkeyRecorderUIState::beginRecording()
{
    // A repeated call returns here, so isRecordingChanged is emitted only when the flag really
    // flips.
    if (m_isRecording)
        return;
    m_isRecording = true;
    emit isRecordingChanged();
}

void HotkeyRecorderUIState::stopMonitoring()
{
    if (!m_isRecording)
        return;
    m_isRecording = false;
    emit isRecordingChanged();
}

HotkeyRecorderUIState::KeyOutcome HotkeyRecorderUIState::respondToKey(std::optional<quint32> storedKeyCode,
                                                                      quint32 modifierMask,
                                                                      const std::optional<QString> &characters)
{
    // Bits other than these four are dropped, so they reach neither the decision nor the stored
    // hot key: 0x2100 is reduced to 0x100.
    const quint32 mask = modifierMask & (command | shift | option | control);
    const bool hasCommandKey = mask & (command | option | control);
    // Tested before the modifiers are looked at. An empty optional compares unequal to a key code,
    // so an unknown key falls through to the refusal below.
    if (storedKeyCode == escapeKey)
        return {KeyResponse::cancel, {}};
    if (storedKeyCode == deleteKey && !hasCommandKey)
        return {KeyResponse::clear, {}};
    if (!hasCommandKey || !storedKeyCode)
        return {KeyResponse::refuse, {}};
    // The dereference relies on the check just above having refused an empty key code.
    return {KeyResponse::record,
            {*storedKeyCode, mask, CloneHotkeyConfig::formatLabel(*storedKeyCode, mask, characters)}};
}

std::optional<quint32> HotkeyRecorderUIState::storedKeyCode(quint32 keysym, int qtKey)
{
    // A keysym, when there is one, decides alone: if it has no Mac key code, the Qt key is not
    // tried afterwards.
    if (keysym != 0)
        return Platform::X11KeySymbols::storedKeyCodeForKeysym(keysym);
    // Qt numbers its non-character keys from 0x01000000 up. Below that the value is the
    // character's code, which for Latin-1 equals the keysym: Qt::Key_A and the keysym of A are
    // both 0x41.
    if (qtKey > 0 && qtKey < 0x01000000)
        return Platform::X11KeySymbols::storedKeyCodeForKeysym(quint32(qtKey));
    // Function keys are consecutive in both numberings, so the offset carries over: F3 is 0xffbe +
    // 2 = 0xffc0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return Platform::X11KeySymbols::storedKeyCodeForKeysym(0xffbe + quint32(qtKey - Qt::Key_F1));
    for (const auto &[key, symbol] : qtKeySymbols)
        if (key == qtKey)
            return Platform::X11KeySymbols::storedKeyCodeForKeysym(symbol);
    return std::nullopt;
}

quint32 HotkeyRecorderUIState::modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= control;
    if (modifiers & Qt::AltModifier)
        mask |= option;
    if (modifiers & Qt::MetaModifier)
        mask |= command;
    if (modifiers & Qt::ShiftModifier)
        mask |= shift;
    return mask;
}
