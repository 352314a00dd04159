#pragma once

#include "ParvelCore/Model/IconStyleConfig.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <optional>

// The text drawn on a clone's icon: the outlined label, the pill badges and the lettered
// tile of a web app. Sizes are fractions of the canvas side D; heights measured from the
// bottom edge are turned into the painter's top-down coordinates here.
namespace CloneIconLabels {

// The first `count` user-perceived characters (grapheme clusters) of `text`.
QString leadingCharacters(const QString &text, int count);
int characterCount(const QString &text);

// The label font named by the style's font choice (a system choice, an installed family or a
// stored macOS family name), at `pixelSize` logical pixels.
QFont resolveLabelFont(const QString &name, double pixelSize);
bool isLightColor(const QColor &color);

// Text in the style's colours with an outline and a soft shadow, centred at labelPositionY.
void drawOutlinedDirectLabel(QPainter &painter, const QString &label, const IconStyleConfig &style, int canvasSize);
// An upper-cased label in a rounded accent-coloured pill, placed by the badge style.
void drawPillBadge(QPainter &painter, const QString &label, const IconStyleConfig &style, const QColor &accent,
                   int canvasSize);
// The one or two letters of the lettered tile: initials of the first two words of the name,
// else of the address's host without "www.", else "W".
QString monogramText(const QString &displayName, const std::optional<QString> &webURL);
// A rounded gradient tile in the accent colour with one or two letters from the name or host.
QImage renderWebAppMonogramIcon(const QString &displayName, const std::optional<QString> &webURL,
                                const QColor &accent, int pixelSize);

} // namespace CloneIconLabels
