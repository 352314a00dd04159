/*
 * Checks how an animated dock tile is paced and drawn, how a badge is laid over its picture, and
 * how a power supply folder is read as battery or mains. The animator tests pass in hooks from a
 * probe: each draw request lands in a list with its style and phase, and each power query is
 * counted and answered from a flag the test can flip. Frames after the first come from a timer, so
 * those tests wait on a condition and then compare the recorded list. The power supply test builds
 * its own folder tree and asks the real reader about it.
 */
#include "LauncherTesting.h"

#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/UI/DockTileEffectAnimator.h"
#include "Platform/System/PowerSource.h"
#include "Support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace LauncherTesting {

namespace {

// One draw request: the style tells which settings, mains or battery, were in force, and the phase
// is an angle in radians.
struct Frame {
    DockAnimationStyle style;
    double phase;
};

// An animator whose frames and power readings the test sees.
struct Probe {
    QList<Frame> frames;
    int powerReadings = 0;
    bool onBattery = false;
    // Called after each frame, with the number of frames so far.
    std::function<void(qsizetype)> afterFrame;

    // The hooks capture this probe's address, so it must stay in place and outlive the animator.
    // Each test therefore declares the probe before the animator, which is then destroyed first.
    DockTileEffectAnimator::Hooks hooks()
    {
        return {
            .render = [this](const CloneLaunchConfig &, const DockEffectSettings &effect, double phase) {
                frames.append({effect.animationStyle, phase});
                // Runs inside the draw call itself, so a change made here is in place before the
                // next tick.
                if (afterFrame)
                    afterFrame(frames.size());
                return QImage(8, 8, QImage::Format_ARGB32);
            },
            .onBattery = [this] {
                ++powerReadings;
                return onBattery;
            },
            .show = {},
        };
    }
};

// Fills only the mains settings; a test that needs a battery look switches on the separate battery
// settings and fills them itself.
CloneLaunchConfig animated(DockAnimationStyle style, qint64 fps, double speedPercent)
{
    CloneLaunchConfig config;
    config.dockEffects.isEnabled = true;
    config.dockEffects.runningAC.animationStyle = style;
    config.dockEffects.runningAC.fps = fps;
    config.dockEffects.runningAC.speedPercent = speedPercent;
    return config;
}

} // namespace

TEST(DockTileEffectAnimator, AStillEffectIsDrawnOnceAtPhaseZero)
{
    Probe probe;
    DockTileEffectAnimator animator(animated(DockAnimationStyle::none, 10, 100), probe.hooks());
    animator.start();
    ASSERT_EQ(probe.frames.size(), 1);
    EXPECT_EQ(probe.frames[0].phase, 0);
    EXPECT_FALSE(animator.isAnimating());
}

TEST(DockTileEffectAnimator, FrameRateIsClampedAndTheStepFollowsTheSpeed)
{
    // The rate is held between 1 and 30 frames a second: 0 and -5 both give 1000 ms, and 60 gives
    // 1000 / 30 = 33 ms, rounded down. Normal speed is 0.45 turns a second, so the step is speed /
    // 100 * 0.45 turns divided by the clamped rate, not by the rounded interval. Speed 0 gives
    // step 0, yet the timer still runs.
    const struct {
        qint64 fps;
        double speed;
        int interval;
        double step;
    } cases[] = {
        {0, 100, 1000, 2 * std::numbers::pi * 0.45},
        {-5, 100, 1000, 2 * std::numbers::pi * 0.45},
        {60, 100, 33, 2 * std::numbers::pi * 0.45 / 30},
        {10, 50, 100, 0.5 * 2 * std::numbers::pi * 0.45 / 10},
        {10, 0, 100, 0},
    };
    for (const auto &entry : cases) {
        Probe probe;
        DockTileEffectAnimator animator(animated(DockAnimationStyle::pulse, entry.fps, entry.speed), probe.hooks());
        animator.start();
        EXPECT_TRUE(animator.isAnimating());
        EXPECT_EQ(animator.frameInterval(), entry.interval) << entry.fps;
        EXPECT_NEAR(animator.phaseStep(), entry.step, 1e-12) << entry.fps;
        animator.stop();
        EXPECT_FALSE(animator.isAnimating());
    }
}

TEST(DockTileEffectAnimator, ThePhaseAdvancesPerFrameAndStaysWithinOneTurn)
{
    Probe probe;
    // 100 times the normal speed turns more than a whole circle per frame.
    DockTileEffectAnimator animator(animated(DockAnimationStyle::spin, 30, 10000), probe.hooks());
    animator.start();
    ASSERT_TRUE(waitUntil([&] { return probe.frames.size() >= 6; }));
    animator.stop();
    // 100 * 0.45 / 30 is 1.5 turns a frame, so the phases go 0, half a turn, then a whole turn
    // that wraps to about 0. Rounding may leave that last one just under a full turn, which the
    // upper bound below allows.
    const double step = animator.phaseStep();
    ASSERT_GT(step, 2 * std::numbers::pi);
    double expected = 0;
    for (qsizetype i = 1; i < probe.frames.size(); ++i) {
        expected = std::fmod(expected + step, 2 * std::numbers::pi);
        EXPECT_NEAR(probe.frames[i].phase, expected, 1e-9);
        EXPECT_GE(probe.frames[i].phase, 0);
        EXPECT_LE(probe.frames[i].phase, 2 * std::numbers::pi);
    }
    const qsizetype drawn = probe.frames.size();
    // The phase is advanced before the draw, so the stored value is the one last drawn and not the
    // one to come.
    EXPECT_EQ(animator.phase(), probe.frames.last().phase);
    // Gives a tick still queued at the stop its chance to draw; the count must not move.
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.frames.size(), drawn);
}

TEST(DockTileEffectAnimator, ThePowerSourceIsReadEveryFiveSecondsOfFramesAndSwitchesTheLook)
{
    Probe probe;
    CloneLaunchConfig config = animated(DockAnimationStyle::pulse, 30, 100);
    config.dockEffects.useSeparateBatterySettings = true;
    config.dockEffects.runningBattery.animationStyle = DockAnimationStyle::spin;
    config.dockEffects.runningBattery.fps = 30;
    // The first frame is drawn at the start, frame k + 1 by tick k. At 30 frames a second the
    // 150th tick reads the power source again; unplug just before it.
    int readingsBeforeCheck = -1;
    probe.afterFrame = [&](qsizetype count) {
        if (count == 150) {
            readingsBeforeCheck = probe.powerReadings;
            probe.onBattery = true;
        }
    };
    DockTileEffectAnimator animator(config, probe.hooks());
    animator.start();
    EXPECT_EQ(probe.powerReadings, 1);
    ASSERT_TRUE(waitUntil([&] { return probe.frames.size() >= 152; }));
    EXPECT_EQ(readingsBeforeCheck, 1);
    // The check and the new choice of settings.
    EXPECT_EQ(probe.powerReadings, 3);
    // The switch draws the battery look at once, from the phase reached so far.
    EXPECT_EQ(probe.frames[149].style, DockAnimationStyle::pulse);
    EXPECT_EQ(probe.frames[150].style, DockAnimationStyle::spin);
    EXPECT_EQ(probe.frames[150].phase, probe.frames[149].phase);
    // A plain comparison works because no wrap falls here: at 0.015 turns a frame, 149 advances
    // make 2.235 turns, a phase of 0.235, and the next is 0.25.
    EXPECT_GT(probe.frames[151].phase, probe.frames[150].phase);
    EXPECT_TRUE(animator.isAnimating());
}

TEST(DockTileEffectAnimator, SwitchingToAStillLookStopsTheTimerAndDrawsPhaseZero)
{
    Probe probe;
    CloneLaunchConfig config = animated(DockAnimationStyle::bounce, 30, 100);
    config.dockEffects.useSeparateBatterySettings = true;
    config.dockEffects.runningBattery.animationStyle = DockAnimationStyle::none;
    DockTileEffectAnimator animator(config, probe.hooks());
    animator.start();
    // Set after the start, so the mains look is chosen first and the change is noticed only at the
    // next periodic reading, about five seconds later.
    probe.onBattery = true;
    ASSERT_TRUE(waitUntil([&] { return !animator.isAnimating(); }));
    EXPECT_EQ(probe.frames.last().style, DockAnimationStyle::none);
    EXPECT_EQ(probe.frames.last().phase, 0);
    EXPECT_GT(animator.phase(), 0); // kept for a later animated look
}

TEST(DockTile, TheBadgeIsDrawnOverThePictureUntilCleared)
{
    DockTile tile(QStringLiteral("Mail"));
    QImage picture(128, 128, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    tile.setImage(picture);
    EXPECT_EQ(tile.displayedImage(), picture);
    tile.setBadgeLabel(QStringLiteral("12+"));
    EXPECT_EQ(tile.badgeLabel(), QStringLiteral("12+"));
    const QImage badged = tile.displayedImage();
    EXPECT_NE(badged, picture);
    EXPECT_EQ(badged.pixelColor(2, 125), picture.pixelColor(2, 125)); // the corner away from the badge
    tile.setBadgeLabel(std::nullopt);
    // Equality over the whole picture shows that the badge is drawn on a copy and leaves the
    // stored image unpainted.
    EXPECT_EQ(tile.displayedImage(), picture);
    // The offscreen platform has no tray.
    EXPECT_FALSE(tile.setShowsTrayIcon(true));
}

TEST(PowerSource, BatteryOnlyWhenItDischargesAndNoMainsIsOnline)
{
    const auto supply = [](const QString &root, const QString &name, QMap<QString, QByteArray> attributes) {
        // The kernel lists each supply as a link to its device folder.
        const QString device = root + QStringLiteral("/devices/") + name;
        QDir().mkpath(device);
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            QFile file(device + QLatin1Char('/') + it.key());
            file.open(QIODevice::WriteOnly);
            // The value ends in a newline, as in the kernel's own attribute files, so the reader
            // has to compare without it.
            file.write(it.value() + '\n');
        }
        QDir().mkpath(root + QStringLiteral("/class"));
        QFile::link(device, root + QStringLiteral("/class/") + name);
    };
    TempHome home;
    // A discharging battery counts only while no other supply is online, and an online USB supply
    // rules it out just as mains does. Mains being offline is not enough either: a battery that
    // reports Charging gives false.
    const struct {
        const char *name;
        QList<std::pair<const char *, QMap<QString, QByteArray>>> supplies;
        bool onBattery;
    } cases[] = {
        {"none", {}, false},
        {"unplugged", {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, true},
        {"plugged", {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, false},
        {"usb", {{"ucsi", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, false},
        {"charging", {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}}, false},
        {"battery only", {{"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}}, true},
    };
    for (const auto &entry : cases) {
        const QString root = home.filePath(QString::fromLatin1(entry.name));
        // Made here as well so that the case without supplies reads an existing, empty folder; the
        // missing folder is checked separately after the loop.
        QDir().mkpath(root + QStringLiteral("/class"));
        for (const auto &[name, attributes] : entry.supplies)
            supply(root, QString::fromLatin1(name), attributes);
        EXPECT_EQ(Platform::isRunningOnBattery(root + QStringLiteral("/class")), entry.onBattery) << entry.name;
    }
    EXPECT_FALSE(Platform::isRunningOnBattery(home.filePath(QStringLiteral("absent"))));
}

} // namespace LauncherTesting
