#pragma once

class QObject;

// For end-to-end runs only, and off unless PARVEL_WIDGET_PROBE names a socket path: a local
// socket there answers, per line "<objectName> [property]", one line "x y w h<TAB>value" for
// every shown widget of that name (its visible part in global coordinates and the property,
// "text" by default), then an empty line. It reads; it never acts on a widget.
namespace WidgetProbe {

inline constexpr const char *environmentVariable = "PARVEL_WIDGET_PROBE";

// Starts listening when the variable is set; the server lives as long as `owner`.
void startIfAsked(QObject *owner);

} // namespace WidgetProbe
