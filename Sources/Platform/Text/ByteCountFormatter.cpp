/*
 * Turns a byte count into text in steps: measureByteCount chooses the unit and rounds,
 * byteMeasureNumber writes the digits, and formatByteCount adds the English unit. Rounding takes
 * part in choosing the unit, because a value just under a limit can round up to it.
 */
#include "Platform/Text/ByteCountFormatter.h"

#include <array>
#include <cmath>

namespace Platform {

ByteMeasure measureByteCount(qint64 bytes, ByteCountStyle style)
{
    ByteMeasure measure;
    if (bytes == 0)
        return measure;
    measure.negative = bytes < 0;
    // Made positive as a double, because the smallest qint64 has no positive counterpart in its
    // own type.
    const double magnitude = std::fabs(double(bytes));
    const double unit = style == ByteCountStyle::File ? 1000.0 : 1024.0;
    if (magnitude < unit) {
        measure.value = magnitude;
        measure.unit = ByteUnit::Byte;
        return measure;
    }

    static constexpr std::array<ByteUnit, 6> units{ByteUnit::KB, ByteUnit::MB, ByteUnit::GB,
                                                   ByteUnit::TB, ByteUnit::PB, ByteUnit::EB};
    static constexpr std::array<int, 6> fractionDigits{0, 1, 2, 2, 2, 2};
    std::size_t index = 0;
    double value = magnitude / unit;
    // Step up while the rounded value would read as a full next unit ("1000 KB" is "1 MB").
    for (;;) {
        // For 999,950 bytes in File style, 999.95 KB rounds to 1000, which is not below the unit.
        // The next round has 0.99995 MB, which rounds to 1.0 and is later written as "1".
        const double scale = std::pow(10.0, fractionDigits[index]);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < unit || index + 1 == units.size()) {
            measure.value = rounded;
            measure.fractionDigits = fractionDigits[index];
            measure.unit = units[index];
            return measure;
        }
        // Divides the unrounded value, so the rounding of one unit does not carry into the next.
        value /= unit;
        ++index;
    }
}

QString byteMeasureNumber(const ByteMeasure &measure, QChar decimalPoint)
{
    QString text = QString::number(measure.value, 'f', measure.fractionDigits);
    // Zeros are dropped only after a decimal point; without this check "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        text.replace(QLatin1Char('.'), decimalPoint);
    }
    return measure.negative ? QLatin1Char('-') + text : text;
}

QString formatByteCount(qint64 bytes, ByteCountStyle style)
{
    // Indexed by the value of ByteUnit, so both must keep the same order. The first entry only
    // fills the place of Byte, which returns before the lookup.
    static constexpr std::array<const char *, 7> units{"", "KB", "MB", "GB", "TB", "PB", "EB"};
    const ByteMeasure measure = measureByteCount(bytes, style);
    if (measure.value == 0)
        return QStringLiteral("Zero KB");
    const QString number = byteMeasureNumber(measure);
    if (measure.unit == ByteUnit::Byte)
        return number + (measure.value == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    return number + QLatin1Char(' ') + QLatin1String(units[std::size_t(measure.unit)]);
}

} // namespace Platform
