// The suite's emblems: PNGs, cached images, contact sheets, pixels, and the brand mark view.
#include "ProbeCommands.h"

#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Emblems/VantoEmblemRenderer.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <optional>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// A raw value ("parvel") or a case index ("30").
std::optional<VantoAppIdentity> emblemIdentity(const QString &text)
{
    bool isNumber = false;
    const int index = text.toInt(&isNumber);
    // Text that parses as an integer counts as an index only and never falls through to the raw
    // values. With 82 emblems, "81" is the last one, while "82" and "-1" give nothing.
    if (isNumber) {
        const QList<VantoAppIdentity> all = VantoAppIdentity::allCases();
        if (index >= 0 && index < all.size())
            return all.at(index);
        return std::nullopt;
    }
    return VantoAppIdentity::fromRawValue(text);
}

std::optional<QColor> hexColour(const QString &text)
{
    // The pattern comes first because QColor::fromString alone would also take names such as "red"
    // and other lengths such as "#fff". Only six hex digits after the # get through.
    static const QRegularExpression pattern(u"^#[0-9A-Fa-f]{6}$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QColor::fromString(text);
}

// "--flat PRIMARY ACCENT": the flat tone, white glass without the option, nothing when bad.
std::optional<VantoEmblemTone> toneOption(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(u"--flat"_s);
    if (at < 0)
        return VantoEmblemTone::whiteGlass();
    // value() gives an empty string past the end of the list, so a missing colour fails the
    // pattern in hexColour instead of reading out of range.
    const auto primary = hexColour(arguments.value(at + 1));
    const auto accent = hexColour(arguments.value(at + 2));
    if (!primary || !accent) {
        fail(u"--flat needs two colours as #RRGGBB"_s);
        return std::nullopt;
    }
    return VantoEmblemTone::flatLight(*primary, *accent);
}

// Parses a pixel size and reports a bad one itself, so callers only have to return their exit
// status. Both ends of the range are allowed.
std::optional<int> pixelSize(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > VantoEmblemRenderer::maximumPixelSize) {
        fail(u"pixel size must be a whole number from 1 to %1: %2"_s.arg(VantoEmblemRenderer::maximumPixelSize).arg(text));
        return std::nullopt;
    }
    return value;
}

// Gives the fewest digits that read back as the same number, so 22.0 prints as "22" and 0.1 as
// "0.1".
QString shortest(qreal value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// Writes one emblem by one of two paths: the renderer's ready PNG bytes for white glass, or a
// bitmap encoded here for flat colours. Bad arguments return 2, and a failed render or write
// returns 1.
int emblemPng(const QStringList &arguments)
{
    if (arguments.size() < 3) {
        fail(u"usage: emblem-png ID PX OUT [--flat PRIMARY ACCENT]"_s);
        return 2;
    }
    const auto identity = emblemIdentity(arguments.at(0));
    if (!identity) {
        fail(u"unknown emblem: "_s + arguments.at(0));
        return 2;
    }
    // Size and tone are both parsed before either is checked, so one run reports a bad size and
    // bad colours together.
    const auto pixels = pixelSize(arguments.at(1));
    const auto tone = toneOption(arguments);
    if (!pixels || !tone)
        return 2;
    const QString out = arguments.at(2);
    if (!arguments.contains(u"--flat"_s)) {
        const QByteArray data = VantoEmblemRenderer::pngData(*identity, *pixels);
        QFile file(out);
        // The order matters: opening with WriteOnly truncates the file, so empty data has to stop
        // the chain before open() touches what is already at the path. A short write counts as a
        // failure too.
        if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            fail(u"could not write "_s + out);
            return 1;
        }
        return 0;
    }
    // The format is named outright, so the result is a PNG whatever suffix the output path has.
    if (!VantoEmblemRenderer::bitmap(*identity, *pixels, *tone).save(out, "PNG")) {
        fail(u"could not write "_s + out);
        return 1;
    }
    return 0;
}

// One parsed request. The numbers are kept as given, with no range check, so zero or negative
// values reach the renderer.
struct ImageRequest {
    VantoAppIdentity identity;
    qreal pointSize;
    qreal scale;
    bool asTemplate;
};

// "ID,PT,SCALE[,tpl]"
std::optional<ImageRequest> imageRequest(const QString &text)
{
    const QStringList parts = text.split(u',');
    // Empty parts are kept by the split, so "30,22,2," has four parts and is refused because the
    // last one is not "tpl". After this check, having four parts is enough to mean a template
    // image.
    if (parts.size() < 3 || parts.size() > 4 || (parts.size() == 4 && parts.at(3) != u"tpl"_s)) {
        fail(u"malformed request (ID,PT,SCALE[,tpl]): "_s + text);
        return std::nullopt;
    }
    const auto identity = emblemIdentity(parts.at(0));
    if (!identity) {
        fail(u"unknown emblem: "_s + parts.at(0));
        return std::nullopt;
    }
    bool pointsOk = false;
    bool scaleOk = false;
    const qreal points = parts.at(1).toDouble(&pointsOk);
    const qreal scale = parts.at(2).toDouble(&scaleOk);
    // Only the form of the numbers is checked here. Whether an image exists for them is left to
    // VantoEmblemRenderer::image, and emblemImage prints "none" when it returns nothing.
    if (!pointsOk || !scaleOk) {
        fail(u"malformed request (ID,PT,SCALE[,tpl]): "_s + text);
        return std::nullopt;
    }
    return ImageRequest{*identity, points, scale, parts.size() == 4};
}

int emblemImage(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        fail(u"usage: emblem-image ID,PT,SCALE[,tpl]..."_s);
        return 2;
    }
    // All requests are parsed before the first is rendered, so a malformed one at the end returns
    // 2 with nothing on standard output.
    QList<ImageRequest> requests;
    for (const QString &argument : arguments) {
        const auto request = imageRequest(argument);
        if (!request)
            return 2;
        requests.append(*request);
    }
    // Requests run in the order given and repeats are kept, so each output line can be matched to
    // its argument. A "none" line does not change the exit status.
    for (const ImageRequest &request : std::as_const(requests)) {
        const auto emblem = VantoEmblemRenderer::image(request.identity, request.pointSize, request.scale, request.asTemplate);
        if (!emblem) {
            print(u"none"_s);
            continue;
        }
        // The key is built from the width of the image that came back and its own template flag,
        // not from the requested points and scale.
        const int pixels = emblem->image.width();
        const QSizeF points = emblem->pointSize();
        print(u"key %1 px %2 pt %3x%4"_s.arg(VantoEmblemRenderer::cacheKey(request.identity, pixels, emblem->isTemplate))
                  .arg(pixels)
                  .arg(shortest(points.width()), shortest(points.height())));
    }
    return 0;
}

// All 82 emblems in a grid, each labelled with its case index and raw value: on the dark
// ground of the kit's panels for white glass, on white for flat colours.
int emblemSheet(const QStringList &arguments)
{
    // The output path has to be the first argument. An option in that place means the path was
    // left out.
    if (arguments.isEmpty() || arguments.at(0).startsWith(u"--"_s)) {
        fail(u"usage: emblem-sheet OUT [--px N] [--flat PRIMARY ACCENT]"_s);
        return 2;
    }
    const auto pixels = pixelSize(option(arguments, u"--px"_s, u"96"_s));
    const auto tone = toneOption(arguments);
    if (!pixels || !tone)
        return 2;
    constexpr int columns = 10;
    constexpr int labelHeight = 16;
    constexpr int padding = 8;
    const QList<VantoAppIdentity> all = VantoAppIdentity::allCases();
    // Rounds up so that a part-filled last row still gets its space: 82 emblems in 10 columns give
    // (82 + 9) / 10 = 9 rows.
    const int rows = int((all.size() + columns - 1) / columns);
    // The cell never gets narrower than 96 plus padding, which leaves room for the label under
    // small emblems. At 16 pixels a cell is 104 wide and 16 + 16 + 8 = 40 high.
    const int cellWidth = std::max(*pixels, 96) + padding;
    const int cellHeight = *pixels + labelHeight + padding;
    // Each cell carries its padding on the right and below, so the one extra padding supplies the
    // left and top margins. At 96 pixels the sheet is 10 * 104 + 8 = 1048 wide and 9 * 120 + 8 =
    // 1088 high.
    QImage sheet(columns * cellWidth + padding, rows * cellHeight + padding, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(tone->isWhiteGlass ? QColor(49, 31, 89) : QColor(Qt::white));
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(tone->isWhiteGlass ? QColor(255, 255, 255, 184) : QColor(60, 60, 70));
    for (int index = 0; index < all.size(); ++index) {
        // Fills row by row. At 96 pixels, index 11 falls in column 1 of row 1, at x = 8 + 104 =
        // 112 and y = 8 + 120 = 128.
        const int x = padding + (index % columns) * cellWidth;
        const int y = padding + (index / columns) * cellHeight;
        // Centres an emblem that is narrower than its cell. At 16 pixels the offset is (104 - 8 -
        // 16) / 2 = 40, and from 96 pixels up it is 0.
        painter.drawImage(x + (cellWidth - padding - *pixels) / 2, y, VantoEmblemRenderer::bitmap(all.at(index), *pixels, *tone));
        painter.drawText(QRect(x, y + *pixels, cellWidth - padding, labelHeight), Qt::AlignCenter,
                         u"%1 %2"_s.arg(index).arg(all.at(index).rawValue()));
    }
    // Painting has to be finished before the image is saved, while the painter object itself lives
    // until the function returns.
    painter.end();
    if (!sheet.save(arguments.at(0), "PNG")) {
        fail(u"could not write "_s + arguments.at(0));
        return 1;
    }
    return 0;
}

// "X,Y R G B A" per point, not premultiplied.
int pixel(const QStringList &arguments)
{
    if (arguments.size() < 2) {
        fail(u"usage: pixel PNG X,Y..."_s);
        return 2;
    }
    // Converting an unreadable, null image gives a null image again, so the one check below covers
    // the load and the conversion. The fixed format gives eight bits per channel, with alpha kept
    // apart from the colours.
    const QImage image = QImage(arguments.at(0)).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        fail(u"could not read "_s + arguments.at(0));
        return 1;
    }
    // Lines are collected first and printed at the end, so one bad point leaves standard output
    // empty instead of half filled.
    QStringList lines;
    for (const QString &point : arguments.mid(1)) {
        const QStringList parts = point.split(u',');
        bool xOk = false;
        bool yOk = false;
        const int x = parts.value(0).toInt(&xOk);
        const int y = parts.value(1).toInt(&yOk);
        // value() turns a missing coordinate into an empty string that fails to parse, and the
        // size check refuses extra ones such as "1,2,3". In a 16x16 image the valid coordinates
        // run from 0 to 15.
        if (parts.size() != 2 || !xOk || !yOk || !image.valid(x, y)) {
            fail(u"not a point of the %1x%2 image: %3"_s.arg(image.width()).arg(image.height()).arg(point));
            return 2;
        }
        const QRgb value = image.pixel(x, y);
        lines.append(u"%1,%2 %3 %4 %5 %6"_s.arg(x).arg(y).arg(qRed(value)).arg(qGreen(value)).arg(qBlue(value)).arg(qAlpha(value)));
    }
    for (const QString &line : std::as_const(lines))
        print(line);
    return 0;
}

// Builds the view for "show brand-mark". On bad options it reports the reason and returns an empty
// ShownView, whose null widget makes show exit with 1.
ShownView brandMark(const QStringList &options)
{
    const QString styleText = option(options, u"--style"_s, u"suite"_s);
    bool sizeOk = false;
    const qreal size = option(options, u"--size"_s, u"64"_s).toDouble(&sizeOk);
    // Written as !(size > 0) because "nan" parses as a number and every comparison with it is
    // false, so size <= 0 would let it pass. Infinity is stopped by the upper limit.
    if (!sizeOk || !(size > 0) || size > 1024) {
        fail(u"--size must be a number above 0 and at most 1024"_s);
        return {};
    }
    std::optional<VantoBrandMarkStyle> style;
    // The two fixed words are tried before the emblem lookup, so they win over an emblem with the
    // same raw value. Anything else may be a raw value or an index, as in the other commands.
    if (styleText == u"suite"_s)
        style = VantoBrandMarkStyle::tavenorSuite();
    else if (styleText == u"current"_s)
        style = VantoBrandMarkStyle::currentApp();
    else if (const auto identity = emblemIdentity(styleText))
        style = VantoBrandMarkStyle::app(*identity);
    if (!style) {
        fail(u"--style must be suite, current or an emblem: "_s + styleText);
        return {};
    }
    auto *mark = new VantoBrandMark(size, *style);
    // The mark is shown as a window of its own with no layout around it, so it is given its
    // preferred size here.
    mark->resize(mark->sizeHint());
    return {mark, {}};
}

// The initialiser of this constant does the registering as the program starts, before main looks
// up a word. The sheet asks for Widgets because drawing text needs a GUI application for its
// fonts, while the other three commands run under a plain core application.
const bool emblemCommandsRegistered = [] {
    add(u"emblem-png"_s, Needs::Core, u"emblem-png ID PX OUT [--flat PRIMARY ACCENT]   an emblem as PNG (ID: raw value or case index)"_s,
        emblemPng);
    add(u"emblem-image"_s, Needs::Core, u"emblem-image ID,PT,SCALE[,tpl]...   cached images: \"key K px N pt WxH\" or \"none\" each"_s,
        emblemImage);
    add(u"emblem-sheet"_s, Needs::Widgets, u"emblem-sheet OUT [--px N] [--flat PRIMARY ACCENT]   all 82 emblems, labelled"_s,
        emblemSheet);
    add(u"pixel"_s, Needs::Core, u"pixel PNG X,Y...   \"X,Y R G B A\" per point, not premultiplied"_s, pixel);
    addView(u"brand-mark"_s, u"brand-mark --style suite|current|ID --size N"_s, brandMark);
    return true;
}();

} // namespace

} // namespace ProbeCommands
