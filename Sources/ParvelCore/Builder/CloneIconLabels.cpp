/*
 * Draws the lettering of a clone's icon on a square canvas and picks the letters for a web app's
 * tile. The drawing functions share one path: choose a font sized in pixels, let fitLine shrink or
 * cut the text, then measure with the font it returns, which may be smaller than the one asked
 * for. Layout is worked out with y rising from the bottom edge and flipped just before painting.
 * The two label functions paint on the caller's painter, while the tile makes an image of its own.
 * Nothing is kept between calls.
 */
#include "ParvelCore/Builder/CloneIconLabels.h"

#include "VantoKit/Foundation/Design/VantoHexColor.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace CloneIconLabels {
namespace {

// A rectangle given by its lower-left corner in bottom-up coordinates.
QRectF fromBottom(double x, double y, double width, double height, double canvas)
{
    return QRectF(x, canvas - y - height, width, height);
}

QFont systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // QFont refuses a pixel size of zero or less, so a size that rounds to 0 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

// The named family when it is installed, else nothing (Qt would silently substitute one).
std::optional<QFont> installedFont(const QString &family, double pixelSize, QFont::Weight weight)
{
    QFont font = systemFont(pixelSize, weight);
    font.setFamily(family);
    // QFontInfo describes the font Qt would really use, so a differing family name means a
    // substitute was picked.
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return font;
}

// Three box passes approximate a Gaussian of the given standard deviation; only alpha is
// blurred, which is all a black shadow has.
void blurAlpha(QImage &image, double sigma)
{
    // Three box passes of radius r have a combined variance of r(r + 1), so this solves r(r + 1) =
    // sigma * sigma and rounds. A sigma of 8.96 gives 8.47, hence radius 8 and a 17-pixel window.
    // Below a sigma of about 0.87 the radius is 0 and the image stays as it is.
    const int radius = std::max(0, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    if (radius == 0)
        return;
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = qAlpha(line[x]);
    }
    std::vector<int> scratch(size_t(std::max(width, height)));
    // Averages `lines` rows or columns of `count` values lying `stride` apart, so one body serves
    // both directions. Each line is copied to scratch first, because the results overwrite values
    // the window still has to subtract.
    const auto pass = [&](int count, int stride, int lines, int lineStride) {
        for (int line = 0; line < lines; ++line) {
            int *base = alpha.data() + size_t(line) * lineStride;
            for (int i = 0; i < count; ++i)
                scratch[i] = base[size_t(i) * stride];
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < count) ? scratch[i] : 0;
            // The divisor stays the full window where it hangs over an edge, so pixels outside
            // count as transparent. The sum slides one value per step: with radius 1, going from i
            // = 4 to 5 adds scratch[6] and drops scratch[3].
            const int window = 2 * radius + 1;
            for (int i = 0; i < count; ++i) {
                base[size_t(i) * stride] = sum / window;
                const int out = i - radius;
                const int in = i + radius + 1;
                sum += (in < count ? scratch[in] : 0) - (out >= 0 ? scratch[out] : 0);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(width, 1, height, width);
        pass(height, width, width, 1);
    }
    for (int y = 0; y < height; ++y) {
        // Black has zero colour channels at any alpha, so these pixels are valid premultiplied
        // values without scaling.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * width + x]);
    }
}

// The shadow of `shape` (in the painter's coordinates): black at alpha 0.45, blurred by
// `blur`, dropped by `drop` pixels, in canvas coordinates whatever the transform.
void drawShadow(QPainter &painter, const QPainterPath &shape, double blur, double drop)
{
    const QPainterPath onCanvas = painter.transform().map(shape);
    // Room for the blur to spread: three passes reach three radii, about 1.5 times `blur` since
    // sigma is half of it. A blur of 17.92 reaches 24 pixels and gets a margin of 29, so the
    // shadow is not cut off at the layer's edge.
    const double margin = std::ceil(blur * 1.5) + 2;
    const QRect area = onCanvas.boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect();
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        // Scoped so that painting on the layer has ended before blurAlpha works on its pixels
        // directly.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.translate(-area.topLeft());
        layerPainter.fillPath(onCanvas, QColor::fromRgbF(0, 0, 0, 0.45f));
    }
    blurAlpha(layer, blur / 2);
    painter.save();
    // The path was already mapped to canvas coordinates; leaving the transform on would apply it
    // twice.
    painter.resetTransform();
    painter.drawImage(QPointF(area.topLeft()) + QPointF(0, drop), layer);
    painter.restore();
}

struct FittedLine {
    QFont font;
    QString text;
};

// A single line in the box width. Our fonts run wider than the ones these sizes were chosen
// for, so a line that is slightly too wide first shrinks (to 80 % at most) before its tail
// is cut with an ellipsis.
FittedLine fitLine(const QString &text, QFont font, double width)
{
    // Line breaks and tabs become spaces, so the text is measured as the single line it is drawn
    // as.
    QString line = text;
    line.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t\\x{2028}\\x{2029}]")), QStringLiteral(" "));
    const double advance = QFontMetricsF(font).horizontalAdvance(line);
    if (advance > width && advance > 0) {
        // The font must be sized in pixels: pixelSize() is -1 for one sized in points. At 100
        // pixels in a width of 300, an advance of 330 gives size 90; an advance of 500 would need
        // 60, so it stops at 80 and the ellipsis does the rest.
        const int size = font.pixelSize();
        font.setPixelSize(std::max(int(size * width / advance), int(std::ceil(size * 0.8))));
    }
    return {font, QFontMetricsF(font).elidedText(line, Qt::ElideRight, width)};
}

// Draws one centred line whose top edge is `top`, as the platform draws text into a box.
void drawCentredLine(QPainter &painter, const QString &text, const QFont &font, const QColor &colour, double x,
                     double top, double width, double height)
{
    // Font and pen stay changed on the painter afterwards.
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(x, top, width, height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace

QString leadingCharacters(const QString &text, int count)
{
    // A text with fewer than `count` clusters runs out of boundaries, which leaves the finder
    // without a usable position, so the whole text is returned instead.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    while (taken < count && finder.toNextBoundary() >= 0)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}

// Whether two initials come from one script ("A" and "仕" do not); digits and marks go with any.
bool fromOneScript(const QString &first, const QString &second)
{
    // Goes through UCS-4 so that a character outside the basic plane is judged by its code point
    // and not by half a surrogate pair. An empty text yields code point 0, which is common to all
    // scripts.
    const auto script = [](const QString &text) { return QChar::script(text.toUcs4().value(0)); };
    const QChar::Script a = script(first), b = script(second);
    // Unknown, Inherited and Common are the first values of the enum, so the comparison covers all
    // three.
    return a == b || a <= QChar::Script_Common || b <= QChar::Script_Common;
}

int characterCount(const QString &text)
{
    // Each boundary after the start closes one cluster, so a letter followed by a combining accent
    // counts once.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0 && finder.position() <= text.size())
        ++count;
    return text.isEmpty() ? 0 : count;
}

// A choice with a treatment of its own has to be tested before the fontChoices check, which gives
// any listed name that reaches it the plain bold system font. The installed-family branches keep
// their weight when they fall back.
QFont resolveLabelFont(const QString &name, double pixelSize)
{
    if (name == QLatin1String("System Heavy"))
        return systemFont(pixelSize, QFont::ExtraBold);
    if (name == QLatin1String("System Monospace")) {
        QFont font;
        font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
        font.setWeight(QFont::Bold);
        return vantoMonospaced(font);
    }
    if (name == QLatin1String("Helvetica Neue Bold"))
        return installedFont(QStringLiteral("Helvetica Neue"), pixelSize, QFont::Bold)
            .value_or(systemFont(pixelSize, QFont::Bold));
    if (name == QLatin1String("Avenir Next Heavy"))
        return installedFont(QStringLiteral("Avenir Next"), pixelSize, QFont::ExtraBold)
            .value_or(systemFont(pixelSize, QFont::ExtraBold));
    // "System Rounded" has no rounded design here: the bold system font, as for the rest.
    if (IconStyleConfig::fontChoices().contains(name))
        return systemFont(pixelSize, QFont::Bold);
    // Any other name is a family, drawn bold; one missing here falls back to the system font.
    return installedFont(name, pixelSize, QFont::Bold).value_or(systemFont(pixelSize, QFont::Bold));
}

bool isLightColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Weighted brightness, with green counting most: yellow comes to 0.886 and is light, pure
    // green to 0.587 and is not. drawPillBadge uses this to choose black or white text.
    return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF() > 0.72;
}

void drawOutlinedDirectLabel(QPainter &painter, const QString &label, const IconStyleConfig &style, int canvasSize)
{
    const double d = canvasSize;
    const double boxX = 0.04 * d;
    const double boxWidth = 0.92 * d;
    // The stored size is relative to a 76-pixel canvas: size 12 becomes 24 pixels on a canvas of
    // 152. The floor is 8 pixels.
    const auto [font, line] =
        fitLine(label, resolveLabelFont(style.labelFontName, std::max(d * style.labelFontSize / 76.0, 8.0)), boxWidth);
    const QFontMetricsF metrics(font);
    const double height = std::min(1.15 * metrics.height(), 0.45 * d);
    const double position = std::clamp(style.labelPositionY, 0.08, 0.92);
    // labelPositionY runs from the top, hence 1 - position. The box is then kept 2 % away from
    // both edges: with d = 100 and height 20, position 0.92 gives 8 - 10 = -2, raised to 2, and
    // position 0.08 gives 82, lowered to 78.
    const double bottom = std::max(std::min(d * (1 - position) - height / 2, d - height - 0.02 * d), 0.02 * d);
    const QRectF box = fromBottom(boxX, bottom, boxWidth, height, d);

    QPainterPath text;
    text.addText(QPointF(box.x() + (box.width() - metrics.horizontalAdvance(line)) / 2, box.top() + metrics.ascent()),
                 font, line);

    // At 0.05 or less the outline is left out and its shadow with it. A width of 2 on a 100-pixel
    // font makes a pen of 8.4 pixels; a label shrunk by fitLine gets a thinner outline to match.
    if (style.labelOutlineWidthPx > 0.05) {
        // The outline width is a percentage of the font size, as the platform's stroke width is.
        QPen pen(VantoHexColor::parseHexColor(style.labelOutlineColorHex), 4.2 * style.labelOutlineWidthPx / 100.0 * font.pixelSize());
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        QPainterPathStroker stroker(pen);
        drawShadow(painter, stroker.createStroke(text), 0.025 * d, 0.01 * d);
        painter.strokePath(text, pen);
    }
    // Filled last: the stroke is centred on the glyph edges, and an opaque fill hides its inner
    // half, so the letters keep their weight.
    painter.fillPath(text, VantoHexColor::parseHexColor(style.labelTextColorHex));
}

void drawPillBadge(QPainter &painter, const QString &label, const IconStyleConfig &style, const QColor &accent,
                   int canvasSize)
{
    const double d = canvasSize;
    // Counted after upper-casing, which can lengthen a text ("ß" becomes "SS"), because n sets the
    // width and font size.
    const QString text = label.toUpper();
    const int n = characterCount(text);
    const double margin = 0.055 * d;
    double h = 0, w = 0, x = 0, y = 0, radius = 0, fontSize = 0;
    switch (style.badgeStyle) {
    case IconBadgeStyle::cornerPill:
        // Here y is the distance from the bottom edge, so this pill sits at the lower right. With
        // d = 100, four characters give a width of 56; one gives 24.5, raised to the height of 28,
        // which makes a circle; seven give 87.5, capped at 78.
        h = 0.28 * d;
        w = std::min(std::max(d * (0.105 * n + 0.14), h), 0.78 * d);
        x = d - w - margin;
        y = margin;
        radius = 0.5 * h;
        fontSize = n <= 2 ? 0.62 * h : n <= 5 ? 0.5 * h : 0.4 * h;
        break;
    case IconBadgeStyle::bottomBanner:
        h = 0.25 * d;
        w = 0.84 * d;
        x = (d - w) / 2;
        y = 0.065 * d;
        radius = 0.36 * h;
        fontSize = n <= 4 ? 0.58 * h : n <= 8 ? 0.46 * h : 0.36 * h;
        break;
    case IconBadgeStyle::topRightTag:
        h = 0.26 * d;
        w = std::min(std::max(d * (0.1 * n + 0.14), h), 0.72 * d);
        x = d - w - margin;
        y = d - h - margin;
        radius = 0.48 * h;
        fontSize = n <= 2 ? 0.62 * h : n <= 5 ? 0.48 * h : 0.38 * h;
        break;
    // Other styles have no pill, so nothing is painted.
    default:
        return;
    }
    const QRectF rect = fromBottom(x, y, w, h, d);
    QPainterPath pill;
    pill.addRoundedRect(rect, radius, radius);
    // The shadow goes first so that the pill covers its middle, and the white rim goes last, at
    // least 1.5 pixels wide on small canvases.
    drawShadow(painter, pill, 0.035 * d, 0.015 * d);
    painter.fillPath(pill, accent);
    painter.strokePath(pill, QPen(QColor::fromRgbF(1, 1, 1, 0.9f), std::max(0.018 * d, 1.5)));

    const auto [font, line] = fitLine(text, systemFont(std::max(fontSize, 8.0), QFont::ExtraBold), 0.88 * w);
    const double t = QFontMetricsF(font).height();
    // Centres the line in the pill, measured from the bottom. The box is 2 pixels taller than the
    // line and the text hangs from its top, so it sits 2 pixels above the exact middle.
    const double textBottom = y + (h - t) / 2;
    drawCentredLine(painter, line, font, isLightColor(accent) ? Qt::black : Qt::white, x + 0.06 * w,
                    d - (textBottom + t + 2), 0.88 * w, t + 2);
}

QString monogramText(const QString &displayName, const std::optional<QString> &webURL)
{
    // "Google Mail" gives "GM" and "Slack" gives "SL". A name without letters or digits has no
    // words, so its first two characters are used as they stand.
    QString source = displayName.trimmed();
    if (source.isEmpty()) {
        const QUrl url(webURL.value_or(QString()));
        source = webURL && url.isValid() ? url.host() : QString();
        source.remove(QStringLiteral("www."));
        if (source.isEmpty())
            source = QStringLiteral("W");
    }
    // Words are runs of letters and digits, taken character by character (grapheme clusters).
    QStringList words;
    QString word;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, source);
    for (qsizetype start = 0; finder.toNextBoundary() >= 0; start = finder.position()) {
        const QString character = source.mid(start, finder.position() - start);
        if (QChar::isLetterOrNumber(character.toUcs4().value(0))) {
            word.append(character);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // A name ending in a letter or digit has no separator after it to close the last word.
    if (!word.isEmpty())
        words.append(word);
    // A name in two scripts ("Slack 仕事", a word the language added) keeps to its first word's.
    const bool twoInitials = words.size() >= 2 && fromOneScript(words.at(0), words.at(1));
    const QString letters = twoInitials ? leadingCharacters(words.at(0), 1) + leadingCharacters(words.at(1), 1)
                                        : leadingCharacters(words.size() >= 2 ? words.at(0) : source, 2);
    return letters.toUpper();
}

QImage renderWebAppMonogramIcon(const QString &displayName, const std::optional<QString> &webURL,
                                const QColor &accent, int pixelSize)
{
    const double d = pixelSize;
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QRectF tile(0.09 * d, 0.09 * d, 0.82 * d, 0.82 * d);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 0.225 * tile.width(), 0.225 * tile.width());
    // An invalid accent is replaced by blue. For that blue (0, 0.478, 1) the top becomes about
    // (0.06, 0.61, 1) and the bottom about (0.05, 0.23, 0.54); the floors keep a black accent from
    // giving a fully black lower edge.
    const QColor base = accent.isValid() ? accent.toRgb() : QColor(0, 122, 255);
    const double r = base.redF(), g = base.greenF(), b = base.blueF();
    const QColor top = QColor::fromRgbF(float(std::min(1.15 * r + 0.06, 1.0)), float(std::min(1.15 * g + 0.06, 1.0)),
                                        float(std::min(1.15 * b + 0.06, 1.0)));
    const QColor bottom =
        QColor::fromRgbF(float(std::max(0.48 * r, 0.05)), float(std::max(0.48 * g, 0.05)), float(std::max(0.54 * b, 0.08)));

    // The gloss is wider and taller than the tile's upper half, so it is clipped to the rounded
    // shape. The restore drops the clip before the letters are drawn.
    painter.save();
    painter.setClipPath(tilePath);
    QLinearGradient gradient(QPointF(tile.center().x(), tile.bottom()), QPointF(tile.center().x(), tile.top()));
    gradient.setColorAt(0, bottom);
    gradient.setColorAt(1, top);
    painter.fillPath(tilePath, gradient);
    // The gloss: an ellipse over the upper half, starting left of the tile.
    const QRectF gloss = fromBottom(tile.left() - 0.1 * d, d - tile.center().y(), 1.2 * tile.width(),
                                    0.75 * tile.height(), d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.14f));
    painter.drawEllipse(gloss);
    painter.restore();

    const QString monogram = monogramText(displayName, webURL);
    const auto [font, line] = fitLine(
        monogram, systemFont(std::max((characterCount(monogram) == 1 ? 0.44 : 0.34) * d, 8.0), QFont::Bold),
        0.88 * tile.width());
    const double t = QFontMetricsF(font).height();
    // The text box is the tile lifted by 0.03 D.
    const double tileBottom = d - tile.bottom() + 0.03 * d;
    const double textBottom = tileBottom + (tile.height() - t) / 2;
    drawCentredLine(painter, line, font, Qt::white,
                    tile.left() + 0.06 * tile.width(), d - (textBottom + t + 2), 0.88 * tile.width(), t + 2);
    return image;
}

} // namespace CloneIconLabels
