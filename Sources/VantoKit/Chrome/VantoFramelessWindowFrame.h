#pragma once

class QWidget;

// What a frameless unified-titlebar window does in place of the system frame: it keeps its
// window buttons placed and above the content, hides them in full screen, and resizes the
// window from a 5-px band along its edges.
namespace VantoFramelessWindowFrame {

// Once per window; every call places the buttons again, centred in a band of that height at
// the top.
void install(QWidget *window, double buttonBand);

} // namespace VantoFramelessWindowFrame
