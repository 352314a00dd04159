/*
 * Checks images, then recognises their text, reduces them to feature prints or measures how far
 * one is shifted against the other. Recognition makes up to three engine attempts and copies the
 * first success into the result type. The offset search turns both images into grey samples,
 * builds a stack of smaller and smaller pairs and searches from the smallest back to full size,
 * doubling each level's shift as the start for the next. The functions keep no state of their own
 * between calls.
 */
#include "VantoKit/Foundation/Vision/VantoVisionServices.h"

#include "Platform/Vision/TextRecognizer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int maximumSide = 32767;
// Both limits are needed: 16384 × 16384 is exactly 2^28 and passes, while 32767 × 32767 keeps to
// the side limit but has about four times as many pixels.
constexpr qint64 maximumPixels = qint64(1) << 28;

void checkImage(const QImage &image)
{
    if (image.isNull())
        throw VantoVisionError(VantoVisionError::Code::unreadableImage);
    if (image.width() > maximumSide || image.height() > maximumSide
        || qint64(image.width()) * image.height() > maximumPixels)
        throw VantoVisionError(VantoVisionError::Code::imageTooLarge);
}

VantoOCRResult attempt(Platform::TextRecognizer &recognizer, const QImage &image, const QStringList &languages,
                       Platform::TextRecognitionLevel level, bool cpuOnly)
{
    VantoOCRResult result;
    for (const Platform::RecognizedTextLine &line : recognizer.recognize(image, languages, level, cpuOnly))
        result.lines << VantoOCRLine{line.text, line.boundingBox, line.confidence};
    return result;
}

// Grey samples with row 0 at the bottom, so positions count upwards like the offset does.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<quint8> samples;

    // There is no range check; callers must clip their coordinates first, as mismatch() and
    // halved() do.
    quint8 at(int x, int y) const { return samples[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

GrayImage grayImage(const QImage &image)
{
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    painter.end();
    const QImage gray = flattened.convertToFormat(QImage::Format_Grayscale8).mirrored(false, true);
    GrayImage result{gray.width(), gray.height(), {}};
    result.samples.reserve(std::size_t(gray.width()) * std::size_t(gray.height()));
    // Copied row by row because QImage pads its scan lines to four bytes, while the samples must
    // lie without gaps for at().
    for (int y = 0; y < gray.height(); ++y)
        result.samples.insert(result.samples.end(), gray.constScanLine(y), gray.constScanLine(y) + gray.width());
    return result;
}

GrayImage halved(const GrayImage &image)
{
    GrayImage result{std::max(1, image.width / 2), std::max(1, image.height / 2), {}};
    result.samples.resize(std::size_t(result.width) * std::size_t(result.height));
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            // The clamp matters only for a side of 1, where there is no second sample. With an odd
            // side the last row or column is left out: a width of 5 gives 2, made from columns 0
            // to 3.
            const int x1 = std::min(2 * x + 1, image.width - 1);
            const int y1 = std::min(2 * y + 1, image.height - 1);
            // Adding 2 rounds to the nearest value: 10, 11, 11 and 11 sum to 43 and give 11, where
            // plain division would give 10.
            result.samples[std::size_t(y) * std::size_t(result.width) + std::size_t(x)] =
                quint8((image.at(2 * x, 2 * y) + image.at(x1, 2 * y) + image.at(2 * x, y1) + image.at(x1, y1) + 2) / 4);
        }
    return result;
}

struct Shift {
    int dx = 0;
    int dy = 0;
};

// Mean absolute difference where the shifted images overlap; none when they overlap by less
// than a quarter of the smaller image, where a chance match would be too cheap.
std::optional<double> mismatch(const GrayImage &from, const GrayImage &to, Shift shift)
{
    // The range of `from` positions whose shifted partner lies inside `to`. With both widths 100,
    // a dx of 30 leaves 0 to 69 and a dx of -30 leaves 30 to 99.
    const int x0 = std::max(0, -shift.dx), x1 = std::min(from.width, to.width - shift.dx);
    const int y0 = std::max(0, -shift.dy), y1 = std::min(from.height, to.height - shift.dy);
    const qint64 overlap = qint64(std::max(0, x1 - x0)) * std::max(0, y1 - y0);
    const qint64 smaller = std::min(qint64(from.width) * from.height, qint64(to.width) * to.height);
    // For two 100 × 100 images a shift of (50, 50) overlaps in 2500 pixels, exactly a quarter, and
    // is still allowed.
    if (overlap == 0 || overlap * 4 < smaller)
        return std::nullopt;
    qint64 sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += std::abs(int(to.at(x + shift.dx, y + shift.dy)) - int(from.at(x, y)));
    return double(sum) / double(overlap);
}

// The best shift within the given reach of `around`; of equally good ones, the shortest.
Shift bestShift(const GrayImage &from, const GrayImage &to, Shift around, int reachX, int reachY)
{
    Shift best = around;
    double bestMismatch = std::numeric_limits<double>::infinity();
    const auto length = [](Shift s) { return qint64(s.dx) * s.dx + qint64(s.dy) * s.dy; };
    for (int dy = around.dy - reachY; dy <= around.dy + reachY; ++dy)
        for (int dx = around.dx - reachX; dx <= around.dx + reachX; ++dx) {
            const Shift candidate{dx, dy};
            const std::optional<double> value = mismatch(from, to, candidate);
            if (!value)
                continue;
            // Length is measured from (0, 0), not from `around`, so two plain images, which match
            // equally well everywhere, end at no shift.
            if (*value < bestMismatch || (*value == bestMismatch && length(candidate) < length(best))) {
                best = candidate;
                bestMismatch = *value;
            }
        }
    return best;
}

} // namespace

VantoOCRResult VantoVisionServices::recognizeText(const QImage &image, const QStringList &languages, bool accurate)
{
    return recognizeText(Platform::TextRecognizer::system(), image, languages, accurate);
}

VantoOCRResult VantoVisionServices::recognizeText(Platform::TextRecognizer &recognizer, const QImage &image,
                                                  const QStringList &languages, bool accurate)
{
    // Stands outside the attempts so that a refused image reaches the caller with its own code and
    // is not retried or reported as recognitionFailed.
    checkImage(image);
    using Level = Platform::TextRecognitionLevel;
    const Level level = accurate ? Level::accurate : Level::fast;
    try {
        return attempt(recognizer, image, languages, level, false);
    } catch (const std::exception &) {
    }
    try {
        return attempt(recognizer, image, languages, level, true);
    } catch (const std::exception &) {
    }
    try {
        return attempt(recognizer, image, languages, Level::fast, true);
    } catch (const std::exception &error) {
        throw VantoVisionError(VantoVisionError::Code::recognitionFailed, QString::fromUtf8(error.what()));
    }
}

VantoImageFeaturePrint VantoVisionServices::featurePrint(const QImage &image)
{
    try {
        checkImage(image);
    } catch (const VantoVisionError &) {
        // Both refusals become one code here. The check still has to come first, because the
        // print's constructor requires a readable image.
        throw VantoVisionError(VantoVisionError::Code::featurePrintUnavailable);
    }
    return VantoImageFeaturePrint(image);
}

VantoImageOffset VantoVisionServices::translationalOffset(const QImage &from, const QImage &to)
{
    checkImage(from);
    checkImage(to);
    // Coarse to fine: a full search on small copies, then ±2 pixels at each doubling.
    std::vector<std::pair<GrayImage, GrayImage>> levels;
    levels.emplace_back(grayImage(from), grayImage(to));
    for (;;) {
        const auto &[f, t] = levels.back();
        // A 1000 × 800 pair is halved to 500 × 400, 250 × 200, 125 × 100 and 62 × 50, then stops.
        // The second test protects thin images: 2000 × 20 stops at 1000 × 10, though still wide,
        // before its few rows blur away.
        if (std::max({f.width, f.height, t.width, t.height}) <= 64 || std::min({f.width, f.height, t.width, t.height}) < 16)
            break;
        // Both halves are finished before the vector may move its storage, and f and t are bound
        // anew on the next pass, so neither is read after a move.
        levels.emplace_back(halved(f), halved(t));
    }
    const auto &[coarseFrom, coarseTo] = levels.back();
    Shift shift = bestShift(coarseFrom, coarseTo, {}, std::max(coarseFrom.width, coarseTo.width) / 2,
                            std::max(coarseFrom.height, coarseTo.height) / 2);
    // Starts one above the coarsest level, which was just searched. A coarse shift of (3, -2)
    // becomes (6, -4), and dx 4 to 8 with dy -6 to -2 are tried. With a single level the loop does
    // not run.
    for (auto level = levels.rbegin() + 1; level != levels.rend(); ++level)
        shift = bestShift(level->first, level->second, {shift.dx * 2, shift.dy * 2}, 2, 2);
    return {double(shift.dx), double(shift.dy)};
}
