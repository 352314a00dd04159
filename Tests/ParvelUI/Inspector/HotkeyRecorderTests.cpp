/*
 * Checks the recorder inside the process, with key events that QTest sends to a neighbouring text
 * field rather than to the recorder itself. Each test builds a window in which that field has the
 * focus, starts a recording, and then compares three outcomes: whether the recorder still records,
 * which edits it signalled, and what reached the field or the window's shortcut. Together they pin
 * down that keys are taken only during a recording, and that a key press, a cancel, the clear
 * button, hiding or destruction each end it properly.
 */
#include "Parvel/Inspector/CloneHotkeyRecorderView.h"
#include "ParvelUI/ViewTesting.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with the recorder, a text field that has the focus, and a "New App Clone" action
// on Ctrl+N.
struct RecorderWindow {
    explicit RecorderWindow(const std::optional<CloneHotkeyConfig> &hotkey = std::nullopt,
                            VantoLanguage language = VantoLanguage::en)
        : recorder(new CloneHotkeyRecorderView(hotkey, std::nullopt, language,
                                               VantoProductPalette(VantoProductPalette::deepCobalt).accentColor()))
        , field(new QLineEdit)
        , newClone(new QAction(u"New App Clone"_s, &window))
        , edits(recorder, &CloneHotkeyRecorderView::hotkeyEdited)
        , triggered(newClone, &QAction::triggered)
    {
        auto *layout = new QVBoxLayout(&window);
        // Adding the widgets to the layout makes them children of the window, which deletes them;
        // the raw pointers below own nothing.
        layout->addWidget(recorder);
        layout->addWidget(field);
        newClone->setShortcut(QKeySequence(u"Ctrl+N"_s));
        // A shortcut is live only once its action belongs to a widget, so being the action's
        // parent is not enough.
        window.addAction(newClone);
        recorder->setBeeper([this] { ++beeps; });
        window.resize(320, 120);
        window.show();
        window.activateWindow();
        field->setFocus();
        settle();
    }

    // Members are built in this order: the window before the action that takes it as parent, and
    // the recorder and action before the spies that connect to them. Destruction runs backwards,
    // so the spies go before the objects they watch.
    QWidget window;
    CloneHotkeyRecorderView *recorder;
    QLineEdit *field;
    QAction *newClone;
    QSignalSpy edits;
    QSignalSpy triggered;
    int beeps = 0;
};

TEST(HotkeyRecorder, KeyPressesWhileRecording)
{
    // Starting with a stored hotkey lets a cleared one be told from one left alone.
    const CloneHotkeyConfig stored{0, 0x1100, u"⌃⌘A"_s};
    // Shift alone is not enough for a letter, and a bare F5 is refused too. Super turns Backspace
    // into a hotkey instead of a clear, while Escape cancels even with Super held. Masks add up:
    // Shift 0x200 and Super 0x100 give the 0x300 of Shift+Super+K.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool beeps;
        bool recording;
        // The outer optional says whether an edit is expected, the inner one what it leaves. A
        // plain nullopt means no edit, while an outer value holding an empty inner one, as in the
        // Backspace rows, means the hotkey was cleared.
        std::optional<std::optional<CloneHotkeyConfig>> written; // nothing: not written
    } cases[] = {
        {Qt::Key_A, Qt::ShiftModifier, true, true, std::nullopt},
        {Qt::Key_A, Qt::NoModifier, true, true, std::nullopt},
        {Qt::Key_F5, Qt::NoModifier, true, true, std::nullopt},
        {Qt::Key_Shift, Qt::ShiftModifier, false, true, std::nullopt},
        {Qt::Key_Control, Qt::ControlModifier, false, true, std::nullopt},
        {Qt::Key_Alt, Qt::AltModifier, false, true, std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, false, false, std::nullopt},
        {Qt::Key_Escape, Qt::MetaModifier, false, false, std::nullopt},
        {Qt::Key_Backspace, Qt::NoModifier, false, false, std::optional<CloneHotkeyConfig>()},
        {Qt::Key_Backspace, Qt::ShiftModifier, false, false, std::optional<CloneHotkeyConfig>()},
        {Qt::Key_Backspace, Qt::MetaModifier, false, false, CloneHotkeyConfig{51, 0x100, u"Super+#51"_s}},
        {Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier, false, false, CloneHotkeyConfig{40, 0x300, u"Shift+Super+K"_s}},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, false, false, CloneHotkeyConfig{18, 0x1800, u"Ctrl+Alt+1"_s}},
        {Qt::Key_F12, Qt::ControlModifier, false, false, CloneHotkeyConfig{111, 0x1000, u"Ctrl+F12"_s}},
        {Qt::Key_Space, Qt::AltModifier, false, false, CloneHotkeyConfig{49, 0x800, u"Alt+Space"_s}},
        {Qt::Key_Minus, Qt::ControlModifier, false, false, CloneHotkeyConfig{27, 0x1000, u"Ctrl+-"_s}},
    };
    for (const auto &c : cases) {
        RecorderWindow w(stored);
        w.recorder->beginRecording();
        const QString typedBefore = w.field->text();
        QTest::keyPress(w.field, c.key, c.modifiers);
        // The recorder may finish its work on a later turn of the event loop, so the results are
        // read only after this.
        settle();
        EXPECT_EQ(w.beeps, c.beeps ? 1 : 0) << c.key << " " << int(c.modifiers);
        EXPECT_EQ(w.recorder->uiState().isRecording(), c.recording) << c.key;
        EXPECT_EQ(w.field->text(), typedBefore); // nothing typed into the field
        if (c.written) {
            ASSERT_EQ(w.edits.count(), 1) << c.key;
            EXPECT_EQ(w.recorder->hotkey(), *c.written);
        } else {
            EXPECT_EQ(w.edits.count(), 0) << c.key;
            EXPECT_EQ(w.recorder->hotkey(), stored);
        }
        // Once stopped, keys reach the field again.
        if (!c.recording) {
            QTest::keyClicks(w.field, u"x"_s);
            EXPECT_EQ(w.field->text(), u"x"_s);
        }
    }
}

TEST(HotkeyRecorder, WhileRecordingNoMenuShortcutFires)
{
    RecorderWindow w;
    // This first press is the control: it proves the shortcut can fire, so a count that stays at 1
    // below means the recording held it back.
    QTest::keyClick(w.field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.triggered.count(), 1); // the shortcut works when not recording

    w.recorder->beginRecording();
    QTest::keyClick(w.field, Qt::Key_N, Qt::ControlModifier);
    settle();
    EXPECT_EQ(w.triggered.count(), 1);
    ASSERT_EQ(w.edits.count(), 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(w.recorder->hotkey(), (CloneHotkeyConfig{45, 0x1000, u"Ctrl+N"_s}));
    EXPECT_FALSE(w.recorder->uiState().isRecording());
}

TEST(HotkeyRecorder, ButtonsAndLinesFollowTheState)
{
    RecorderWindow w(std::nullopt, VantoLanguage::en);
    auto *main = child<QAbstractButton>(w.recorder, u"recordHotkeyButton"_s);
    EXPECT_EQ(labelText(w.recorder, u"recordHotkeyText"_s), u"Record Global Hotkey…"_s);
    EXPECT_FALSE(isShown(child(w.recorder, u"clearHotkeyButton"_s)));
    EXPECT_FALSE(isShown(child(w.recorder, u"hotkeyConflictLine"_s)));
    saveView(&w.window, u"hotkey-recorder-idle"_s, 320);

    main->click();
    EXPECT_TRUE(w.recorder->uiState().isRecording());
    EXPECT_EQ(labelText(w.recorder, u"recordHotkeyText"_s), u"Press shortcut (e.g. Ctrl+Alt+1)…"_s);
    EXPECT_EQ(child<VantoSymbolView>(w.recorder, u"recordHotkeySymbol"_s)->symbolName(), u"record.circle.fill"_s);
    EXPECT_EQ(child<VantoSymbolView>(w.recorder, u"recordHotkeySymbol"_s)->color(), VantoGlassTokens::danger());
    saveView(&w.window, u"hotkey-recorder-recording"_s, 320);
    main->click(); // cancels
    EXPECT_FALSE(w.recorder->uiState().isRecording());
    // Starting and cancelling must not count as an edit, even though no hotkey was stored to begin
    // with.
    EXPECT_EQ(w.edits.count(), 0);

    w.recorder->setHotkey(CloneHotkeyConfig{18, 0x1800, u"⌃⌥1"_s});
    EXPECT_EQ(labelText(w.recorder, u"recordHotkeyText"_s), u"⌃⌥1"_s);
    EXPECT_TRUE(isShown(child(w.recorder, u"clearHotkeyButton"_s)));
    // The conflict line comes and goes with the name alone, also while recording.
    w.recorder->beginRecording();
    // The name carries markup on purpose. The label must be plain text, or Qt could read the tags
    // as formatting and drop them from the line.
    w.recorder->setConflictingCloneName(u"<b>Slack</b> Home"_s);
    EXPECT_TRUE(isShown(child(w.recorder, u"hotkeyConflictLine"_s)));
    EXPECT_EQ(labelText(w.recorder, u"hotkeyConflictText"_s), u"Already used by \"<b>Slack</b> Home\""_s);
    EXPECT_EQ(child<QLabel>(w.recorder, u"hotkeyConflictText"_s)->textFormat(), Qt::PlainText);
    // No name is passed again here, so the recorder has to keep it and build the sentence anew in
    // the other language.
    w.recorder->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(labelText(w.recorder, u"hotkeyConflictText"_s), u"Zaten \"<b>Slack</b> Home\" tarafından kullanılıyor"_s);
    saveView(&w.window, u"hotkey-recorder-conflict-tr"_s, 320);
    w.recorder->setLanguage(VantoLanguage::en);
    saveView(&w.window, u"hotkey-recorder-conflict-en"_s, 320);
    w.recorder->setConflictingCloneName(std::nullopt);
    EXPECT_FALSE(isShown(child(w.recorder, u"hotkeyConflictLine"_s)));

    // The clear button ends a recording and clears.
    child<QAbstractButton>(w.recorder, u"clearHotkeyButton"_s)->click();
    EXPECT_FALSE(w.recorder->uiState().isRecording());
    // The spy has counted since the window was built, so exactly one edit also shows that
    // setHotkey above signalled none.
    ASSERT_EQ(w.edits.count(), 1);
    EXPECT_EQ(w.recorder->hotkey(), std::nullopt);
}

TEST(HotkeyRecorder, AStepScheduledForARecorderThatIsGoneDoesNothing)
{
    auto w = std::make_unique<RecorderWindow>();
    w->recorder->beginRecording();
    // Ctrl+K is a hotkey the recorder accepts, so there is a result to deliver when the window is
    // destroyed before the event loop runs again.
    QTest::keyPress(w->field, Qt::Key_K, Qt::ControlModifier);
    int edits = 0;
    // This counter lives outside the window, because the window's own spy is destroyed along with
    // it and could not be asked afterwards.
    QObject::connect(w->recorder, &CloneHotkeyRecorderView::hotkeyEdited, [&] { ++edits; });
    w.reset();
    settle();
    EXPECT_EQ(edits, 0);
    // Keys reach other widgets again: the recorder's watch left with it.
    QLineEdit other;
    other.show();
    QTest::keyClicks(&other, u"ok"_s);
    EXPECT_EQ(other.text(), u"ok"_s);
}

TEST(HotkeyRecorder, HidingTheRecorderEndsTheRecording)
{
    RecorderWindow w;
    w.recorder->beginRecording();
    w.recorder->hide();
    // Checked without letting events run first: the recording has to end within the hide call.
    EXPECT_FALSE(w.recorder->uiState().isRecording());
    QTest::keyClicks(w.field, u"a"_s);
    EXPECT_EQ(w.field->text(), u"a"_s);
    // A bare A pressed during a recording would beep, so zero beeps confirms that the recorder no
    // longer looks at keys.
    EXPECT_EQ(w.beeps, 0);
}

} // namespace
