/*
 * Sends key presses with the xdotool program through a running X server, so they reach the
 * recorder as native events instead of ones built inside the process. A line edit beside the
 * recorder holds the focus throughout, which shows whether recorded keys leak into it. One
 * recorder serves the whole test: recording is started from code, a key is sent, and a wait on the
 * recorder's state follows, because xdotool can exit before Qt has handled the event.
 */
#include "Parvel/Inspector/CloneHotkeyRecorderView.h"
#include "ParvelUI/ViewTesting.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Real key presses through the X server: the recorder reads the keysym each carries.
void keys(const QStringList &steps)
{
    // A failed assertion returns from this helper alone; the calling test still goes on to its
    // next step.
    ASSERT_EQ(QProcess::execute(u"xdotool"_s, steps), 0) << steps.join(u' ').toStdString();
}

TEST(HotkeyRecorderOnX11, RealKeysGiveTheirStoredKeyCodes)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_SKIP() << "needs an X server (the x11. tests)";
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *recorder = new CloneHotkeyRecorderView(std::nullopt, std::nullopt, VantoLanguage::en,
                                                 VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    auto *field = new QLineEdit;
    layout->addWidget(recorder);
    layout->addWidget(field);
    int beeps = 0;
    recorder->setBeeper([&] { ++beeps; });
    window.setGeometry(40, 40, 320, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // xdotool types into whichever window has the focus, so --sync holds the test here until the
    // focus has really moved.
    keys({u"windowfocus"_s, u"--sync"_s, QString::number(window.winId())});
    field->setFocus();

    const struct {
        const char16_t *keys;
        quint32 keyCode;
        quint32 modifiers;
        const char16_t *label;
    } cases[] = {
        {u"ctrl+alt+1", 18, 0x1800, u"Ctrl+Alt+1"},
        {u"ctrl+shift+k", 40, 0x1200, u"Ctrl+Shift+K"},
        {u"alt+F5", 96, 0x800, u"Alt+F5"},
        {u"ctrl+minus", 27, 0x1000, u"Ctrl+-"},
    };
    for (const auto &c : cases) {
        recorder->beginRecording();
        keys({u"key"_s, QString::fromUtf16(c.keys)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->uiState().isRecording(); }, 20000)) << QString::fromUtf16(c.keys).toStdString();
        ASSERT_TRUE(recorder->hotkey().has_value());
        EXPECT_EQ(recorder->hotkey()->keyCode, c.keyCode) << QString::fromUtf16(c.keys).toStdString();
        EXPECT_EQ(recorder->hotkey()->modifierMask, c.modifiers);
        EXPECT_EQ(recorder->hotkey()->displayLabel, QString::fromUtf16(c.label));
    }
    EXPECT_EQ(field->text(), QString());

    // A shifted letter beeps and keeps recording; Backspace clears; the field types again after.
    recorder->beginRecording();
    keys({u"key"_s, u"shift+a"_s});
    // Waiting for the beep proves the press was handled; without it the next check would pass
    // simply because recording had not ended yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return beeps == 1; }, 20000));
    EXPECT_TRUE(recorder->uiState().isRecording());
    keys({u"key"_s, u"BackSpace"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->uiState().isRecording(); }, 20000));
    EXPECT_EQ(recorder->hotkey(), std::nullopt);
    keys({u"type"_s, u"ok"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->text() == u"ok"_s; }, 20000));
}

} // namespace
