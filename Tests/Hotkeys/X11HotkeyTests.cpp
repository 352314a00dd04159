#include "VantoKit/Foundation/Hotkeys/VantoGlobalHotkeyManager.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include "Platform/X11/X11HotkeyGrabber.h"
#include "Support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

// These tests run under xvfb-run: DISPLAY names a private X server.
namespace {

constexpr quint32 keyJ = 0x26;
constexpr quint32 keyK = 0x28;
constexpr quint32 controlCommand = 0x1000 | 0x100;
constexpr quint32 otherSignature = 0x4F544852;

// Runs the event loop until the condition holds; the deadline only ends a test that failed.
bool waitUntil(const std::function<bool()> &condition)
{
    return runEventsUntil(condition, QDeadlineTimer(20000));
}

void press(const QString &keys)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty());
    const VantoProcessResult result = VantoProcessRunner::run(xdotool, {QStringLiteral("key"), keys});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
}

// Another X client, holding keys of its own.
std::unique_ptr<Platform::X11HotkeyGrabber> otherClient()
{
    return Platform::X11HotkeyGrabber::open();
}

class X11HotkeyTest : public ::testing::Test {
protected:
    // An X server resets when its last client leaves, and refuses connections while it
    // does: this client stays for all the tests of the program.
    static void SetUpTestSuite() { keeper = Platform::X11HotkeyGrabber::open().release(); }
    static void TearDownTestSuite() { delete std::exchange(keeper, nullptr); }

    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
        ASSERT_TRUE(keeper);
        // Under QT_QPA_PLATFORM=xcb the manager shares the application's connection.
        ASSERT_EQ(Platform::X11HotkeyGrabber::forApplication() != nullptr,
                  QGuiApplication::platformName() == QLatin1String("xcb"));
    }

    // Presses J (registered as a marker) and waits for it: every event the server sent
    // before it has then been handled.
    void settle(VantoGlobalHotkeyManager &manager)
    {
        int marker = 0;
        const std::optional<quint32> id = manager.registerHotkey({keyJ, controlCommand}, [&] { ++marker; });
        ASSERT_TRUE(id);
        press(QStringLiteral("ctrl+super+j"));
        ASSERT_TRUE(waitUntil([&] { return marker == 1; }));
        manager.unregister(*id);
    }

    static inline Platform::X11HotkeyGrabber *keeper = nullptr;
};

} // namespace

TEST_F(X11HotkeyTest, RegisteredKeyFiresExactlyOncePerPress)
{
    VantoGlobalHotkeyManager manager;
    int presses = 0;
    ASSERT_EQ(manager.registerHotkey({keyK, controlCommand}, [&] { ++presses; }), 1u);

    press(QStringLiteral("ctrl+super+k"));
    ASSERT_TRUE(waitUntil([&] { return presses == 1; }));
    settle(manager);
    EXPECT_EQ(presses, 1);

    // Other combinations of the same key are not this hot key.
    press(QStringLiteral("k"));
    press(QStringLiteral("ctrl+k"));
    press(QStringLiteral("ctrl+super+shift+k"));
    settle(manager);
    EXPECT_EQ(presses, 1);
}

TEST_F(X11HotkeyTest, KeyWorksWithCapsLockAndNumLockOn)
{
    VantoGlobalHotkeyManager manager;
    int presses = 0;
    ASSERT_TRUE(manager.registerHotkey({keyK, controlCommand}, [&] { ++presses; }));
    press(QStringLiteral("Num_Lock"));
    press(QStringLiteral("ctrl+super+k"));
    ASSERT_TRUE(waitUntil([&] { return presses == 1; }));
    press(QStringLiteral("Caps_Lock"));
    press(QStringLiteral("ctrl+super+k"));
    ASSERT_TRUE(waitUntil([&] { return presses == 2; }));
    press(QStringLiteral("Num_Lock"));
    press(QStringLiteral("ctrl+super+k"));
    ASSERT_TRUE(waitUntil([&] { return presses == 3; }));
    press(QStringLiteral("Caps_Lock"));
}

TEST_F(X11HotkeyTest, CombinationHeldElsewhereIsRefused)
{
    const auto other = otherClient();
    ASSERT_TRUE(other);
    int otherPresses = 0;
    other->setPressHandler([&](Platform::HotkeyGrabber::Identity identity) {
        otherPresses += identity.signature == otherSignature;
        return true;
    });
    ASSERT_TRUE(other->grab(keyK, controlCommand, {otherSignature, 1}));

    VantoGlobalHotkeyManager manager;
    int presses = 0;
    EXPECT_EQ(manager.registerHotkey({keyK, controlCommand}, [&] { ++presses; }), std::nullopt);
    // The refused registration used up identifier 1.
    const std::optional<quint32> shifted = manager.registerHotkey({keyK, controlCommand | 0x200}, [] {});
    EXPECT_EQ(shifted, 2u);
    // Held here already: refused as well, and the first holder keeps it.
    EXPECT_EQ(manager.registerHotkey({keyK, controlCommand | 0x200}, [] {}), std::nullopt);

    press(QStringLiteral("ctrl+super+k"));
    ASSERT_TRUE(waitUntil([&] { return otherPresses == 1; }));
    settle(manager);
    EXPECT_EQ(presses, 0);
}

TEST_F(X11HotkeyTest, UnregisteringReleasesTheKeyAndIdentifiersKeepCounting)
{
    const auto other = otherClient();
    ASSERT_TRUE(other);
    VantoGlobalHotkeyManager manager;
    int first = 0;
    int second = 0;
    ASSERT_EQ(manager.registerHotkey({keyK, controlCommand}, [&] { ++first; }), 1u);
    ASSERT_EQ(manager.registerHotkey({keyK, VantoHotkeyDescriptor::cmdShiftFlag}, [] {}), 2u);
    EXPECT_FALSE(other->grab(keyK, controlCommand, {otherSignature, 1}));

    manager.unregisterAll();
    // Released at the server: another client may take it now.
    EXPECT_TRUE(other->grab(keyK, VantoHotkeyDescriptor::cmdShiftFlag, {otherSignature, 2}));
    ASSERT_EQ(manager.registerHotkey({keyK, controlCommand}, [&] { ++second; }), 3u);
    press(QStringLiteral("ctrl+super+k"));
    ASSERT_TRUE(waitUntil([&] { return second == 1; }));
    EXPECT_EQ(first, 0);

    manager.unregister(3);
    manager.unregister(3);
    EXPECT_TRUE(other->grab(keyK, controlCommand, {otherSignature, 3}));
}

TEST_F(X11HotkeyTest, KeysAreReleasedWhenTheManagerGoes)
{
    const auto other = otherClient();
    ASSERT_TRUE(other);
    {
        VantoGlobalHotkeyManager manager;
        ASSERT_TRUE(manager.registerHotkey({keyK, controlCommand}, [] {}));
        EXPECT_FALSE(other->grab(keyK, controlCommand, {otherSignature, 1}));
    }
    EXPECT_TRUE(other->grab(keyK, controlCommand, {otherSignature, 1}));
}

TEST_F(X11HotkeyTest, ServerThatGoesAwayEndsRegistrationWithoutACrash)
{
    // A server of this test's own, which it can stop.
    QProcess server;
    server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }));
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine()).trimmed();

    auto grabber = Platform::X11HotkeyGrabber::open(display);
    ASSERT_TRUE(grabber);
    Platform::X11HotkeyGrabber *connection = grabber.get();
    VantoGlobalHotkeyManager manager(std::move(grabber));
    ASSERT_EQ(manager.registerHotkey({keyK, controlCommand}, [] {}), 1u);

    server.kill();
    ASSERT_TRUE(server.waitForFinished());
    ASSERT_TRUE(waitUntil([&] { return !connection->isConnected(); }));
    EXPECT_EQ(manager.registerHotkey({keyJ, controlCommand}, [] {}), std::nullopt);
    manager.unregister(1);
    manager.unregisterAll();

    // A display no server holds gives nothing. Not the freed one: another test's server may take
    // the lowest free number at any moment.
    EXPECT_EQ(Platform::X11HotkeyGrabber::open(QStringLiteral(":4999")), nullptr);
}
