#pragma once

// For end-to-end runs only: built into the studio only where the tests are built, and off
// unless PARVEL_WIDGET_PROBE names a socket path: a local socket there answers, per line
// "<objectName> [property]", one line "x y w h<TAB>value" for every shown widget of that name
// (its visible part in global coordinates and the property, "text" by default), then an empty
// line. It starts with the application object, reads, and never acts on a widget.
namespace WidgetProbe {

inline constexpr const char *environmentVariable = "PARVEL_WIDGET_PROBE";

} // namespace WidgetProbe
