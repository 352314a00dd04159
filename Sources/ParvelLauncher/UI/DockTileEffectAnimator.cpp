/*
 * Turns the clone's effect settings into a timed series of icon frames. Starting picks the
 * settings for the current power source, draws a frame at once and, for an animated style, runs a
 * timer whose ticks advance the phase and draw again. A tick that finds the power source changed
 * goes back through the same setup, so rate, step and timer are replaced together.
 */
#include "ParvelLauncher/UI/DockTileEffectAnimator.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "Platform/System/PowerSource.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QImage composeFrame(const CloneLaunchConfig &config, const DockEffectSettings &effect, double phase)
{
    const bool application = config.kind == CloneKind::appInstance;
    return CloneIconComposer::composePreviewImage(config.kind, application ? std::optional(config.targetAppPath) : std::nullopt,
                                                  config.displayName, config.webURL, config.iconStyle, effect, phase,
                                                  DockTileEffectAnimator::framePixelSize);
}

} // namespace

DockTileEffectAnimator::DockTileEffectAnimator(CloneLaunchConfig config, Hooks hooks, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_hooks(std::move(hooks))
{
    // An empty render or onBattery hook gets its default here, so both can be called unchecked
    // later; show may stay empty.
    if (!m_hooks.render)
        m_hooks.render = composeFrame;
    if (!m_hooks.onBattery)
        m_hooks.onBattery = &DockTileEffectAnimator::isRunningOnBattery;
}

DockTileEffectAnimator::~DockTileEffectAnimator() = default;

bool DockTileEffectAnimator::isRunningOnBattery() { return Platform::isRunningOnBattery(); }

void DockTileEffectAnimator::start() { applyCurrentProfile(true); }

void DockTileEffectAnimator::stop()
{
    delete m_timer;
    m_timer = nullptr;
}

int DockTileEffectAnimator::frameInterval() const { return int(std::lround(1000.0 / m_fps)); }

void DockTileEffectAnimator::applyCurrentProfile(bool forceRenderStatic)
{
    const bool onBattery = m_hooks.onBattery();
    m_lastOnBattery = onBattery;
    const DockEffectSettings effect = m_config.dockEffects.effectiveSettings(true, onBattery);
    stop();
    if (effect.animationStyle == DockAnimationStyle::none) {
        // A still effect is drawn at phase 0 and gets no timer; m_phase is left alone for a later
        // animated start.
        if (forceRenderStatic)
            renderFrame(effect, 0);
        return;
    }
    m_effect = effect;
    renderFrame(effect, m_phase);
    m_ticksSincePowerCheck = 0;
    m_fps = double(std::clamp<qint64>(effect.fps, 1, maxFramesPerSecond));
    // Dividing by the rate keeps the speed the same at any frame rate: 100 percent is 0.45 turns a
    // second, which at 30 frames is about 0.094 radians a frame.
    m_step = (effect.speedPercent / 100.0) * 2 * std::numbers::pi * 0.45 * (1.0 / m_fps);
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DockTileEffectAnimator::tick);
    m_timer->start(frameInterval());
}

void DockTileEffectAnimator::tick()
{
    ++m_ticksSincePowerCheck;
    // Counts ticks instead of using a second timer: 150 ticks at 30 frames a second, 5 ticks at
    // one.
    if (m_ticksSincePowerCheck >= qint64(m_fps * powerCheckSeconds)) {
        m_ticksSincePowerCheck = 0;
        const bool onBattery = m_hooks.onBattery();
        if (m_lastOnBattery != onBattery) {
            applyCurrentProfile(true);
            // The new profile has already drawn its frame and replaced the timer, so this tick
            // must not advance the phase as well.
            return;
        }
    }
    m_phase += m_step;
    if (m_phase > 2 * std::numbers::pi)
        m_phase = std::fmod(m_phase, 2 * std::numbers::pi);
    renderFrame(m_effect, m_phase);
}

void DockTileEffectAnimator::renderFrame(const DockEffectSettings &effect, double phase)
{
    const QImage frame = m_hooks.render(m_config, effect, phase);
    if (m_hooks.show)
        m_hooks.show(frame);
}
