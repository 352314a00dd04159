#pragma once

#include <QtGlobal>

// The native windows of this application, under X11.
namespace Platform::NativeWindow {

// Whether the X server still has the window (a native window id of this application): another
// program may destroy it (without a window manager, closing a window often does), which the
// toolkit is not told. True where the application does not run on X11, since nothing can
// be known there.
bool exists(quintptr window);

} // namespace Platform::NativeWindow
