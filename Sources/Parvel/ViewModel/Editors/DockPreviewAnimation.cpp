/*
 * Pure timing arithmetic for the preview: a requested rate becomes a timer interval, and a clock
 * time becomes seconds and then an angle. Nothing here keeps a running state, so a late or dropped
 * frame does not shift the motion.
 */
#include "Parvel/ViewModel/Editors/DockPreviewAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DockPreviewAnimation {

int framesPerSecond(qint64 fps)
{
    // Clamping happens in 64 bits, before the narrowing to int. A rate of 0 becomes 1, which keeps
    // the division in frameIntervalMilliseconds() defined.
    return int(std::clamp<qint64>(fps, 1, 30));
}

int frameIntervalMilliseconds(qint64 fps)
{
    // Whole milliseconds, rounded down: 30 frames give 33, 1 frame gives 1000.
    return 1000 / framesPerSecond(fps);
}

double referenceSeconds(const QDateTime &time)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(time)) / 1000.0;
}

double phase(double referenceSeconds, double speedPercent)
{
    // For example 10 s at 50 % is 14 radians, which wraps to about 1.43.
    return std::fmod(referenceSeconds * (speedPercent / 100.0) * 2.8, 2 * std::numbers::pi);
}

bool isAnimated(bool effectsEnabled, const DockEffectSettings &settings)
{
    return effectsEnabled && settings.animationStyle != DockAnimationStyle::none;
}

const DockEffectSettings &stillEffect(bool effectsEnabled, const DockEffectSettings &settings)
{
    return effectsEnabled ? settings : DockEffectSettings::defaultSettings();
}

} // namespace DockPreviewAnimation
