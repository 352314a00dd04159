#include "Platform/Text/ByteCountFormatter.h"

#include <array>
#include <cmath>

namespace Platform {

QString formatByteCount(qint64 bytes, ByteCountStyle style)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const bool negative = bytes < 0;
    const double magnitude = std::fabs(double(bytes));
    const QString sign = negative ? QStringLiteral("-") : QString();
    const double unit = style == ByteCountStyle::File ? 1000.0 : 1024.0;
    if (magnitude < unit)
        return sign + QString::number(qint64(magnitude)) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));

    static constexpr std::array<const char *, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array<int, 6> fractionDigits{0, 1, 2, 2, 2, 2};
    std::size_t index = 0;
    double value = magnitude / unit;
    // Step up while the rounded value would read as a full next unit ("1000 KB" is "1 MB").
    for (;;) {
        const double scale = std::pow(10.0, fractionDigits[index]);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < unit || index + 1 == units.size()) {
            QString text = QString::number(rounded, 'f', fractionDigits[index]);
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')))
                    text.chop(1);
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
            }
            return sign + text + QLatin1Char(' ') + QLatin1String(units[index]);
        }
        value /= unit;
        ++index;
    }
}

} // namespace Platform
