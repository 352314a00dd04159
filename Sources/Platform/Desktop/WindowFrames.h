#pragma once

#include <QRect>
#include <QString>

#include <optional>

// Stand-in for the platform's saved window frames: a frame is kept in the program's
// standard defaults under its frame name, as "x y width height" in screen coordinates (top
// left, as Qt counts them).
namespace Platform::WindowFrames {

// The frame saved under `name`; nothing when none is saved or it is not four whole numbers
// with a positive size.
std::optional<QRect> saved(const QString &name);
// Writes the frame when it differs from the one saved.
void save(const QString &name, const QRect &frame);
// Whether a window at `frame` can be reached: its top band (where it is moved from) lies on
// one of the screens far enough to grab it.
bool isReachable(const QRect &frame);
// The frame moved and shrunk into `area`, no smaller than `minimum` where the area has room.
QRect fitted(const QRect &frame, const QRect &area, const QSize &minimum);
// The available area of the screen a frame is mostly on, else of the primary screen.
QRect availableAreaFor(const QRect &frame);
// Where a window saved under `name` opens: its saved frame where that can be reached at
// `minimum` size or more, else `defaultSize` centred on the primary screen; either fitted
// into the free area of its screen.
QRect placement(const QString &name, const QSize &defaultSize, const QSize &minimum);
// Whether the window was maximised when last saved under `name`.
bool savedMaximized(const QString &name);
void saveMaximized(const QString &name, bool maximized);

} // namespace Platform::WindowFrames
