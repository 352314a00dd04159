#pragma once

class QApplication;

// Pop-ups, spin boxes and sliders take the mouse wheel only while they have the keyboard
// focus: a wheel that merely passes over one scrolls the page around it instead of changing
// the value. They no longer take the focus from the wheel either. One filter for the whole
// application.
namespace VantoWheelGuard {

void install(QApplication &application);

} // namespace VantoWheelGuard
