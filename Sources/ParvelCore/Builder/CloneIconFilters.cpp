/*
 * Recolours an icon picture pixel by pixel, from a style's colour filter plus an extra hue turn
 * and a desaturation. The entry point first asks whether any of these has a visible effect and
 * hands the picture back untouched if not. Otherwise it prepares the matrices and factors once,
 * then runs each pixel through the chosen filter, the hue turn and the desaturation, in that
 * order. Alpha is carried through unchanged, and no state outlives a call.
 */
#include "ParvelCore/Builder/CloneIconFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace CloneIconFilters {
namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<std::array<double, 3>, 3>;

// Luminance weights of the colour controls and the monochrome tint.
constexpr Rgb luma{0.2125, 0.7154, 0.0721};

double luminance(const Rgb &c) { return luma[0] * c[0] + luma[1] * c[1] + luma[2] * c[2]; }

Matrix multiply(const Matrix &a, const Matrix &b)
{
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return m;
}

// Turns the hue about the grey axis: the chroma plane of YIQ is rotated by `radians`.
Matrix hueRotation(double radians)
{
    // The second and third rows each sum to zero, so a grey has no chroma to rotate and keeps its
    // value at every angle.
    constexpr Matrix toYiq{{{0.299, 0.587, 0.114}, {0.596, -0.274, -0.322}, {0.211, -0.523, 0.312}}};
    constexpr Matrix fromYiq{{{1.0, 0.956, 0.621}, {1.0, -0.272, -0.647}, {1.0, -1.106, 1.703}}};
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const Matrix rotate{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    return multiply(fromYiq, multiply(rotate, toYiq));
}

Rgb transform(const Matrix &m, const Rgb &c)
{
    return {m[0][0] * c[0] + m[0][1] * c[1] + m[0][2] * c[2], m[1][0] * c[0] + m[1][1] * c[1] + m[1][2] * c[2],
            m[2][0] * c[0] + m[2][1] * c[1] + m[2][2] * c[2]};
}

Rgb clamped(const Rgb &c)
{
    return {std::clamp(c[0], 0.0, 1.0), std::clamp(c[1], 0.0, 1.0), std::clamp(c[2], 0.0, 1.0)};
}

Rgb saturate(const Rgb &c, double saturation)
{
    const double y = luminance(c);
    // Saturation 1 keeps the colour and 0 gives its grey. At 0.6, pure red has y = 0.2125 and
    // becomes about (0.685, 0.085, 0.085).
    return {y + saturation * (c[0] - y), y + saturation * (c[1] - y), y + saturation * (c[2] - y)};
}

// The grey value overlaid with the tint colour, mixed with the original by `intensity`.
Rgb monochrome(const Rgb &c, const Rgb &tint, double intensity)
{
    const double y = std::clamp(luminance(c), 0.0, 1.0);
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        // Both branches meet at the tint itself when y is 0.5, while black stays black and white
        // stays white. For a tint channel of 0.8, y = 0.25 gives 0.4 and y = 0.75 gives 0.9.
        const double toned = y < 0.5 ? 2 * y * tint[i] : 1 - 2 * (1 - y) * (1 - tint[i]);
        out[i] = c[i] + (toned - c[i]) * intensity;
    }
    return out;
}

} // namespace

// The thresholds must match those in apply(), or a stage would be skipped or the pixels converted
// for nothing.
bool changesColours(const IconStyleConfig &style, double desaturatePercent, double extraHueRadians)
{
    return style.colorFilter != IconColorFilter::original || desaturatePercent > 0.5 ||
           std::abs(extraHueRadians) > 0.001;
}

QImage apply(const QImage &picture, const IconStyleConfig &style, const QColor &accent, double desaturatePercent,
             double extraHueRadians)
{
    if (!changesColours(style, desaturatePercent, extraHueRadians))
        return picture;

    // Linear stages fold into one matrix; the tint, which is not linear, runs between them.
    std::optional<Matrix> before;
    if (style.colorFilter == IconColorFilter::hueShift)
        before = hueRotation(style.hueDegrees * M_PI / 180.0);
    else if (style.colorFilter == IconColorFilter::grayscale)
        before = Matrix{{{luma[0], luma[1], luma[2]}, {luma[0], luma[1], luma[2]}, {luma[0], luma[1], luma[2]}}};
    const bool tint = style.colorFilter == IconColorFilter::subtleTint;
    const QColor tintColour = accent.isValid() ? accent.toRgb() : QColor(0, 122, 255);
    const Rgb tintRgb{tintColour.redF(), tintColour.greenF(), tintColour.blueF()};
    const bool turnHue = std::abs(extraHueRadians) > 0.001;
    const Matrix hueTurn = hueRotation(extraHueRadians);
    const bool desaturate = desaturatePercent > 0.5;
    // Above 100 percent the factor would turn negative and push colours past grey to their
    // opposites, so it stops at 0.
    const double saturation = std::max(0.0, 1.0 - desaturatePercent / 100.0);

    // Straight alpha keeps the channels independent of opacity; premultiplied values would make
    // translucent edges look darker to the luminance and tint steps.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            Rgb c{qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0};
            // Each stage clamps its result, since a hue turn can leave 0 to 1 and the next stage
            // expects channels in that range.
            if (before)
                c = clamped(transform(*before, c));
            if (tint)
                c = clamped(monochrome(c, tintRgb, 0.45));
            if (turnHue)
                c = clamped(transform(hueTurn, c));
            if (desaturate)
                c = clamped(saturate(c, saturation));
            line[x] = qRgba(int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255)),
                            qAlpha(pixel));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace CloneIconFilters
