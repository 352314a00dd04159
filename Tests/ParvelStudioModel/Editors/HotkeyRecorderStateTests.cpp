/*
 * Tests the hot key recorder without any window. The first test feeds a table of key presses to
 * the static decision that answers cancel, clear, refuse or record, and needs no object for it.
 * The second follows the recording flag of one state object through a signal spy, which must count
 * real changes and not calls.
 */
#include "Parvel/ViewModel/Editors/HotkeyRecorderUIState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Response = HotkeyRecorderUIState::KeyResponse;
constexpr quint32 cmd = HotkeyRecorderUIState::command;
constexpr quint32 shift = HotkeyRecorderUIState::shift;
constexpr quint32 opt = HotkeyRecorderUIState::option;
constexpr quint32 ctrl = HotkeyRecorderUIState::control;

TEST(HotkeyRecorderState, KeyPressesWhileRecording)
{
    const struct {
        std::optional<quint32> key;
        quint32 modifiers;
        std::optional<QString> characters;
        Response response;
        // Compared only when the response is record; the other rows carry 0 and an empty label as
        // fillers. Rows that give the mask as a number also pin the bit values: Command with Shift
        // must be 0x300 and all four modifiers 0x1B00.
        quint32 recordedMask;
        const char16_t *label;
    } cases[] = {
        {53, 0, std::nullopt, Response::cancel, 0, u""},          // Escape
        {53, cmd | shift, std::nullopt, Response::cancel, 0, u""}, // Escape with Command
        {51, 0, std::nullopt, Response::clear, 0, u""},           // Delete
        {51, shift, std::nullopt, Response::clear, 0, u""},
        {51, cmd, std::nullopt, Response::record, cmd, u"Super+#51"},
        {0, shift, u"A"_s, Response::refuse, 0, u""},    // Shift + letter
        {0, 0, u"a"_s, Response::refuse, 0, u""},        // a plain letter
        {0x7A, 0, std::nullopt, Response::refuse, 0, u""}, // F1 alone
        {40, cmd | shift, u"k"_s, Response::record, 0x300, u"Shift+Super+K"},
        {18, ctrl | opt, u"1"_s, Response::record, ctrl | opt, u"Ctrl+Alt+1"},
        {0x31, ctrl, u" "_s, Response::record, ctrl, u"Ctrl+Space"},
        {0x1B, opt, u"-"_s, Response::record, opt, u"Alt+-"},
        {0x7A, ctrl | opt | shift | cmd, std::nullopt, Response::record, 0x1B00, u"Ctrl+Alt+Shift+Super+F1"},
        {0x7E, ctrl | 0x10000, std::nullopt, Response::record, ctrl, u"Ctrl+#126"}, // other bits dropped
        {std::nullopt, ctrl, u"ğ"_s, Response::refuse, 0, u""},                  // no Mac key
    };
    for (const auto &c : cases) {
        const HotkeyRecorderUIState::KeyOutcome outcome = HotkeyRecorderUIState::respondToKey(c.key, c.modifiers, c.characters);
        EXPECT_EQ(outcome.response, c.response) << c.key.value_or(999) << " " << c.modifiers;
        // Besides skipping the fillers, this keeps the row without a key from reaching *c.key,
        // which would read an empty optional.
        if (c.response != Response::record)
            continue;
        EXPECT_EQ(outcome.hotkey.keyCode, *c.key);
        EXPECT_EQ(outcome.hotkey.modifierMask, c.recordedMask);
        EXPECT_EQ(outcome.hotkey.displayLabel, QString::fromUtf16(c.label));
    }
}

TEST(HotkeyRecorderState, RecordingSignalsOnlyOnChange)
{
    HotkeyRecorderUIState state;
    QSignalSpy spy(&state, &HotkeyRecorderUIState::isRecordingChanged);
    state.stopMonitoring();
    state.beginRecording();
    state.beginRecording();
    EXPECT_TRUE(state.isRecording());
    state.stopMonitoring();
    state.stopMonitoring();
    EXPECT_FALSE(state.isRecording());
    // One change for the first begin and one for the first stop after it. The stop while idle and
    // both repeated calls add nothing.
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
