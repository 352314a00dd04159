#include "VantoKit/Foundation/Formatting/VantoByteFormatter.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

namespace VantoByteFormatter {
namespace {

// Rounds halves away from zero into the 64-bit range; not-a-number gives 0.
qint64 roundedToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775807.0; // rounds to 2^63
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::llround(value));
}

} // namespace

QString format(qint64 bytes)
{
    const qint64 v = bytes < 0 ? 0 : bytes;
    if (v < 1000)
        return QString::number(v) + QStringLiteral(" B");
    if (v < 1000000)
        return QString::asprintf("%.1f KB", double(v) / 1e3);
    if (v < 1000000000)
        return QString::asprintf("%.1f MB", double(v) / 1e6);
    if (v < 1000000000000)
        return QString::asprintf("%.2f GB", double(v) / 1e9);
    return QString::asprintf("%.2f TB", double(v) / 1e12);
}

double savingsPercent(qint64 original, qint64 optimized)
{
    if (original <= 0)
        return 0;
    // Subtracting as doubles: the difference of two 64-bit counts may not fit 64 bits.
    return (double(original) - double(optimized)) / double(original) * 100.0;
}

QString formatDuration(double seconds)
{
    const qint64 t = roundedToInt64(seconds);
    const qint64 s = t < 0 ? 0 : t;
    const qint64 h = s / 3600;
    const qint64 m = (s - h * 3600) / 60;
    const qint64 r = s % 60;
    if (t < 3600)
        return QString::asprintf("%02lld:%02lld", m, r);
    return QString::asprintf("%lld:%02lld:%02lld", h, m, r);
}

QString formatRate(double bytesPerSecond)
{
    const double x = std::isnan(bytesPerSecond) || bytesPerSecond < 0 ? 0 : bytesPerSecond;
    // The unit is chosen before rounding, so 999.6 reads as "1000 B/s".
    if (x < 1e3)
        return QString::number(roundedToInt64(x)) + QStringLiteral(" B/s");
    if (x < 1e6)
        return QString::asprintf("%.1f KB/s", x / 1e3);
    if (x < 1e9)
        return QString::asprintf("%.1f MB/s", x / 1e6);
    return QString::asprintf("%.2f GB/s", x / 1e9);
}

QString csvSafeField(const QString &text)
{
    QString field = text;
    // The first user-perceived character decides, so "\r\n" or "=" with a combining mark
    // does not count as a formula start.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype firstEnd = text.isEmpty() ? 0 : graphemes.toNextBoundary();
    const QStringView first = QStringView(text).left(firstEnd);
    static const QStringList formulaStarts{QStringLiteral("="), QStringLiteral("+"), QStringLiteral("-"),
                                           QStringLiteral("@"), QStringLiteral("\t"), QStringLiteral("\r")};
    if (formulaStarts.contains(first))
        field.prepend(QLatin1Char('\''));
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace VantoByteFormatter
