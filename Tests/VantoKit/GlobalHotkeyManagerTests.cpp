/*
 * Checks the JSON form of hotkey descriptors, and how the manager numbers registrations, queues
 * presses and cleans up. A test plays a press by calling state.handler, lets the queued action run
 * with processEvents, and reads the state's lists to see what was grabbed and released. The state
 * is declared before the manager, so it outlives the grabber that refers to it. The last test does
 * without the fake.
 */
#include "VantoKit/Foundation/Hotkeys/VantoGlobalHotkeyManager.h"

#include "Support/FakeHotkeyGrabber.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Identity = Platform::HotkeyGrabber::Identity;

using FakeGrabber = FakeHotkeyGrabber;

constexpr VantoHotkeyDescriptor cmdShiftK{0x28, VantoHotkeyDescriptor::cmdShiftFlag};

} // namespace

TEST(HotkeyDescriptor, DecodesBothRequiredKeys)
{
    const VantoHotkeyDescriptor decoded =
        VantoHotkeyDescriptor::fromJson(Json::Reader::of(Json::parse(R"({"keyCode": 0, "carbonModifiers": 768})")));
    // 768 is 256 + 512, so both modifier bits must arrive in one number; key code 0 is a valid
    // key, not a missing one.
    EXPECT_EQ(decoded, (VantoHotkeyDescriptor{0, 256 | 512}));
    EXPECT_EQ(VantoHotkeyDescriptor::cmdOptionFlag, 256u | 2048u);

    // Both keys must be present as whole numbers that fit 32 unsigned bits: null, a string, -1 and
    // 1.5 are refused, and so is 4294967296, one past the largest value.
    for (const char *bad : {R"({"keyCode": 0})", R"({"carbonModifiers": 768})", R"({"keyCode": null, "carbonModifiers": 768})",
                            R"({"keyCode": "0", "carbonModifiers": 768})", R"({"keyCode": -1, "carbonModifiers": 768})",
                            R"({"keyCode": 1.5, "carbonModifiers": 768})", R"({"keyCode": 4294967296, "carbonModifiers": 768})"})
        EXPECT_THROW(VantoHotkeyDescriptor::fromJson(Json::Reader::of(Json::parse(bad))), Json::DecodeError) << bad;

    // The largest 32-bit key code must survive the round trip without turning negative or losing
    // digits.
    const VantoHotkeyDescriptor largest{4294967295u, 4096};
    EXPECT_EQ(Json::encodeCompact(largest.toJson()), QByteArray(R"({"carbonModifiers":4096,"keyCode":4294967295})"));
    EXPECT_EQ(VantoHotkeyDescriptor::fromJson(Json::Reader(largest.toJson())), largest);
    EXPECT_EQ(Json::encodeCompact(VantoHotkeyDescriptor{}.toJson()), QByteArray(R"({"carbonModifiers":0,"keyCode":0})"));
    // Swapping the two fields must change the hash, so a plain sum or XOR of them would fail here.
    EXPECT_NE(qHash(VantoHotkeyDescriptor{1, 2}), qHash(VantoHotkeyDescriptor{2, 1}));
}

TEST(GlobalHotkeyManager, IdentifiersAreNeverReused)
{
    FakeGrabber::State state;
    VantoGlobalHotkeyManager manager(std::make_unique<FakeGrabber>(state));
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), 1u);
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), 2u);
    // The refused attempt still consumes its number, so the next success gets 4 instead of 3.
    state.refuseNext = true;
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), std::nullopt); // uses up 3
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), 4u);
    manager.unregisterAll();
    // Only the grabs that succeeded (1, 2 and 4) are released; the refused 3 was not held.
    EXPECT_EQ(state.ungrabbed.size(), 3);
    // Numbering carries on after unregisterAll, so a late press for an old identifier cannot reach
    // a newer action.
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), 5u);
    for (const FakeGrabber::Grab &grab : std::as_const(state.grabbed))
        EXPECT_EQ(grab.identity.signature, 0x56414E54u); // "VANT"
}

TEST(GlobalHotkeyManager, PressRunsTheActionOnceLaterOnTheMainThread)
{
    FakeGrabber::State state;
    VantoGlobalHotkeyManager manager(std::make_unique<FakeGrabber>(state));
    int runs = 0;
    QThread *ranOn = nullptr;
    const std::optional<quint32> id = manager.registerHotkey(cmdShiftK, [&] {
        ++runs;
        ranOn = QThread::currentThread();
    });
    // Assertions, not expectations, because the next steps dereference the identifier and call the
    // handler.
    ASSERT_TRUE(id);
    ASSERT_TRUE(state.handler);
    // True means the manager claims the press; the action itself is only queued at this point.
    EXPECT_TRUE(state.handler({VantoGlobalHotkeyManager::signature, *id}));
    EXPECT_EQ(runs, 0); // not inside the press
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    // A second pass over the event loop shows that one press does not leave a further run behind.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(GlobalHotkeyManager, PressesOfOthersAndOfUnregisteredKeysDoNothing)
{
    FakeGrabber::State state;
    VantoGlobalHotkeyManager manager(std::make_unique<FakeGrabber>(state));
    int runs = 0;
    const quint32 id = *manager.registerHotkey(cmdShiftK, [&] { ++runs; });
    // Another owner's signature is left to other handlers.
    EXPECT_FALSE(state.handler({0x4F544852, id}));
    // Unregistered between the press and its turn on the event loop.
    EXPECT_TRUE(state.handler({VantoGlobalHotkeyManager::signature, id}));
    // The press was already accepted, so the registration has to be looked up again when its
    // queued turn comes; otherwise the action would still run.
    manager.unregister(id);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(state.ungrabbed, QList<Identity>{(Identity{VantoGlobalHotkeyManager::signature, id})});

    // An identifier that was never registered changes nothing.
    const quint32 other = *manager.registerHotkey(cmdShiftK, [&] { ++runs; });
    // The count of released grabs stays at 1, and the hotkey that is still registered goes on
    // working.
    manager.unregister(999);
    EXPECT_EQ(state.ungrabbed.size(), 1);
    state.handler({VantoGlobalHotkeyManager::signature, other});
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(GlobalHotkeyManager, ActionMayUnregisterItselfAndManagerMayGoWithPressesPending)
{
    // Both live outside the block below because they are inspected after the manager is destroyed.
    FakeGrabber::State state;
    int runs = 0;
    {
        VantoGlobalHotkeyManager manager(std::make_unique<FakeGrabber>(state));
        // The action captures id by reference because id has no value until registerHotkey
        // returns. That works as the action runs only from the event loop, later. Unregistering
        // from inside the action must not destroy the callable while it is still executing, since
        // it goes on to increment runs.
        const quint32 id = *manager.registerHotkey(cmdShiftK, [&] {
            manager.unregister(id);
            ++runs;
        });
        state.handler({VantoGlobalHotkeyManager::signature, id});
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);

        const quint32 pending = *manager.registerHotkey(cmdShiftK, [&] { ++runs; });
        // Leaves a press queued while the manager is destroyed at the end of the block; its action
        // must then be dropped, which keeps runs at 1.
        state.handler({VantoGlobalHotkeyManager::signature, pending});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(state.handler); // the grabber went with the manager
}

TEST(GlobalHotkeyManager, WithoutAnXServerEveryRegistrationFails)
{
    // The tests run offscreen and without DISPLAY.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DISPLAY"));
    VantoGlobalHotkeyManager manager;
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), std::nullopt);
    EXPECT_EQ(manager.registerHotkey(cmdShiftK, [] {}), std::nullopt);
    // With nothing registered, both calls must simply return.
    manager.unregister(1);
    manager.unregisterAll();

    // A null grabber is accepted too, and registering then gives nullopt just as a failed grab
    // does.
    VantoGlobalHotkeyManager none(nullptr);
    EXPECT_EQ(none.registerHotkey(cmdShiftK, [] {}), std::nullopt);
}
