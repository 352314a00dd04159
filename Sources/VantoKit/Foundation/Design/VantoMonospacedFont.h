#pragma once

#include <QFont>

// The one fixed-width font of every program: the first installed family that is really fixed
// pitch, at the size and weight of `font`.
QFont vantoMonospaced(const QFont &font);
