#pragma once

#include "ParvelCore/Model/DockIconEffectsConfig.h"

#include <QDateTime>

// The timing of the live Dock preview: how often a frame is drawn and where in its cycle the
// motion is. The phase follows the wall clock, so the frame rate changes only how smooth the
// motion looks, never its speed.
namespace DockPreviewAnimation {

// The frame rate clamped to 1…30.
int framesPerSecond(qint64 fps);
// Milliseconds between two frames: 1000 / framesPerSecond().
int frameIntervalMilliseconds(qint64 fps);
// Seconds since 1 January 2001 00:00:00 UTC.
double referenceSeconds(const QDateTime &time);
// fmod(t × speed/100 × 2.8, 2π): 2.8 radians a second at 100 %; the sign of t × speed.
double phase(double referenceSeconds, double speedPercent);
// Moving: effects on and an animation style chosen.
bool isAnimated(bool effectsEnabled, const DockEffectSettings &settings);
// The effect of a still frame: the profile while effects are on, else the plain icon.
const DockEffectSettings &stillEffect(bool effectsEnabled, const DockEffectSettings &settings);

} // namespace DockPreviewAnimation
