#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

class QTimer;

// Plays a clone's Dock icon effect on the launcher's tile: the settings for the current
// power source, one frame per timer firing (1 to 30 a second), the power source checked
// again about every 5 seconds. A still effect is drawn once.
class DockTileEffectAnimator : public QObject {
    Q_OBJECT
public:
    // What the animator draws with and draws on; tests replace them.
    struct Hooks {
        // One frame of the clone's icon; by default the clone icon composer at framePixelSize.
        std::function<QImage(const CloneLaunchConfig &, const DockEffectSettings &, double phase)> render;
        // Whether the machine runs on battery; by default isRunningOnBattery().
        std::function<bool()> onBattery;
        // Where each frame goes (the tile).
        std::function<void(const QImage &)> show;
    };

    DockTileEffectAnimator(CloneLaunchConfig config, Hooks hooks, QObject *parent = nullptr);
    ~DockTileEffectAnimator() override;

    // Applies the settings of the current power source and draws at once.
    void start();
    // Stops the frame timer; the phase is kept.
    void stop();

    static bool isRunningOnBattery();

    double phase() const { return m_phase; }
    bool isAnimating() const { return m_timer != nullptr; }
    // Milliseconds between frames while animating.
    int frameInterval() const;
    // Radians added per frame while animating.
    double phaseStep() const { return m_step; }

    static constexpr int maxFramesPerSecond = 30;
    static constexpr int framePixelSize = 128;
    static constexpr int powerCheckSeconds = 5;

private:
    void applyCurrentProfile(bool forceRenderStatic);
    void renderFrame(const DockEffectSettings &effect, double phase);
    void tick();

    const CloneLaunchConfig m_config;
    Hooks m_hooks;
    QTimer *m_timer = nullptr;
    double m_phase = 0;
    std::optional<bool> m_lastOnBattery;
    qint64 m_ticksSincePowerCheck = 0;
    DockEffectSettings m_effect;
    double m_fps = 1;
    double m_step = 0;
};
