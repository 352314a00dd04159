#pragma once

#include "ParvelCore/Model/CloneHotkeyConfig.h"

#include <QObject>

#include <optional>

// The hot key recorder's own state: whether it records, and what a key press while
// recording means. Watching the keys is the recorder widget's business.
class HotkeyRecorderUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
public:
    // Carbon modifier bits.
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;
    // Mac virtual key codes the recorder treats apart.
    static constexpr quint32 escapeKey = 53;
    static constexpr quint32 deleteKey = 51;

    enum class KeyResponse {
        cancel, // stop, the hot key unchanged
        clear,  // the hot key removed, then stop
        refuse, // beep and go on recording
        record, // `hotkey` becomes the hot key, then stop
    };
    struct KeyOutcome {
        KeyResponse response;
        CloneHotkeyConfig hotkey;
    };

    explicit HotkeyRecorderUIState(QObject *parent = nullptr);

    bool isRecording() const { return m_isRecording; }
    void beginRecording();
    // Ends a recording; harmless when none runs.
    void stopMonitoring();

    // A key press while recording: Escape cancels whatever the modifiers; Delete without
    // Command, Option or Control clears; any other key needs one of those three. A key
    // without a Mac key code cannot be registered and is refused like a plain key.
    static KeyOutcome respondToKey(std::optional<quint32> storedKeyCode, quint32 modifierMask,
                                   const std::optional<QString> &characters);
    // The Mac key code of a key press: from its keysym (the event's native virtual key) when
    // the platform gives one, else from its Qt key (synthesized events).
    static std::optional<quint32> storedKeyCode(quint32 keysym, int qtKey);
    // Control → control, Alt → option, Super (Qt's Meta) → command, Shift → shift.
    static quint32 modifierMask(Qt::KeyboardModifiers modifiers);

signals:
    void isRecordingChanged();

private:
    bool m_isRecording = false;
};
