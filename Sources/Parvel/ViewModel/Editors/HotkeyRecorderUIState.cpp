#include "Parvel/ViewModel/Editors/HotkeyRecorderUIState.h"

HotkeyRecorderUIState::HotkeyRecorderUIState(QObject *parent)
    : QObject(parent)
{
}

void HotkeyRecorderUIState::beginRecording()
{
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

HotkeyRecorderUIState::KeyOutcome HotkeyRecorderUIState::respondToKey(std::optional<quint32> macKeyCode,
                                                                      quint32 carbonModifiers,
                                                                      const std::optional<QString> &characters)
{
    const quint32 mask = carbonModifiers & (command | shift | option | control);
    const bool hasCommandKey = mask & (command | option | control);
    if (macKeyCode == escapeKey)
        return {KeyResponse::cancel, {}};
    if (macKeyCode == deleteKey && !hasCommandKey)
        return {KeyResponse::clear, {}};
    if (!hasCommandKey || !macKeyCode)
        return {KeyResponse::refuse, {}};
    return {KeyResponse::record,
            {*macKeyCode, mask, CloneHotkeyConfig::formatLabel(*macKeyCode, mask, characters)}};
}
