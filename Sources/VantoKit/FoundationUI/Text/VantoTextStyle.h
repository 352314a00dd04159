#pragma once

#include <QFont>

// The kit's text styles, sized in logical pixels.
enum class VantoTextStyle {
    headline,    // 13, bold
    body,        // 13
    callout,     // 12
    subheadline, // 11
    caption,     // 10
    caption2,    // 10, medium
};

// The system font of a style at its own weight, or at `weight`.
QFont vantoFont(VantoTextStyle style);
QFont vantoFont(VantoTextStyle style, QFont::Weight weight);
// The system font at a size in logical pixels. QFont takes whole pixels: a half-pixel size
// (12.5) rounds up.
QFont vantoSystemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
