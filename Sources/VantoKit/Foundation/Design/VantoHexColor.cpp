/*
 * Reads hexadecimal colour text leniently and writes colours in one fixed form. Parsing reports no
 * failure, and alpha is neither read nor written.
 */
#include "VantoKit/Foundation/Design/VantoHexColor.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantoHexColor {

QColor parseHexColor(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    QStringView rest = QStringView(text).mid(begin, end - begin);
    const auto hexValue = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    };
    const auto hexDigit = [&](QChar c) { return hexValue(c) >= 0; };
    // The prefix is dropped only when a hex digit follows it; a bare "0x" reads as the number 0,
    // which is black.
    if (rest.size() > 2 && rest.at(0) == u'0' && (rest.at(1) == u'x' || rest.at(1) == u'X') && hexDigit(rest.at(2)))
        rest = rest.mid(2);
    quint64 value = 0;
    qsizetype digits = 0;
    // Stops at the first character that is no hex digit. A value that would outgrow 64 bits sticks
    // at the maximum instead of wrapping, so such text ends as white.
    for (; digits < rest.size() && hexDigit(rest.at(digits)); ++digits)
        value = value > (std::numeric_limits<quint64>::max() >> 4)
                    ? std::numeric_limits<quint64>::max()
                    : (value << 4) | quint64(hexValue(rest.at(digits)));
    if (digits == 0)
        value = 0x3B82F6;
    // Just the low 24 bits count: "#11223344" gives 0x22, 0x33 and 0x44.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString hexString(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("#FFFFFF");
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    // Rounds to the nearest step: 0.5 becomes 127.5, then 128, written as 80.
    const auto component = [](float c) { return c < 1 ? int(std::lround(std::max(c, 0.0f) * 255)) : 255; };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace VantoHexColor
