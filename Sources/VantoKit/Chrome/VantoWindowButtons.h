#pragma once

class QAbstractButton;
class QWidget;

// The three buttons a unified-titlebar window draws over its top-leading corner in place of
// the system's title bar.
enum class VantoStandardWindowButton { close, miniaturize, zoom };

// The button of a window, or null when the window has none (not configured).
QAbstractButton *vantoStandardWindowButton(const QWidget *window, VantoStandardWindowButton kind);

namespace VantoWindowButtons {

// Makes the three buttons, once, as children of the window: close, minimise, and zoom
// (maximise and restore).
void install(QWidget *window);
// Puts them, raised above the content, centred in a band of the given height at the top (below
// a main window's own menu bar when it shows one), from the window's leading edge;
// `shown` false (full screen) hides them until it is true again.
void place(QWidget *window, double bandHeight, bool shown);

} // namespace VantoWindowButtons
