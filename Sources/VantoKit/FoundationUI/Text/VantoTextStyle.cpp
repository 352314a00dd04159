/*
 * Builds fonts from the platform's general font: a style picks the pixel size and a weight, and
 * both overloads end in the one function that sets them.
 */
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QFontDatabase>
#include <QtMath>

QFont vantoSystemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // QFont needs a size above zero, so 0.3, which rounds to 0, becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

QFont vantoFont(VantoTextStyle style, QFont::Weight weight)
{
    switch (style) {
    case VantoTextStyle::headline:
    case VantoTextStyle::body: return vantoSystemFont(13, weight);
    case VantoTextStyle::callout: return vantoSystemFont(12, weight);
    case VantoTextStyle::subheadline: return vantoSystemFont(11, weight);
    case VantoTextStyle::caption:
    case VantoTextStyle::caption2: return vantoSystemFont(10, weight);
    }
    // Reached only by a value that is none of the enumerators; it gets the body size.
    return vantoSystemFont(13, weight);
}

QFont vantoFont(VantoTextStyle style)
{
    switch (style) {
    case VantoTextStyle::headline: return vantoFont(style, QFont::Bold);
    case VantoTextStyle::caption2: return vantoFont(style, QFont::Medium);
    default: return vantoFont(style, QFont::Normal);
    }
}
