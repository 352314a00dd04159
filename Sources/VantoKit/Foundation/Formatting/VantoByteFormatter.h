#pragma once

#include <QString>

// Short display texts for byte counts, durations and rates, in decimal units (1 KB = 1000
// bytes) and with a point as decimal separator whatever the locale. Not the platform's byte
// count formatter: these are the kit's own texts.
namespace VantoByteFormatter {

// "999 B", "1.5 KB", "1.5 MB", "2.00 GB", "3.00 TB"; negative counts read as 0 B.
QString format(qint64 bytes);
// How much smaller `optimized` is than `original`, in percent; negative when it grew,
// 0 when `original` is 0 or negative.
double savingsPercent(qint64 original, qint64 optimized);
// "mm:ss" below an hour, else "h:mm:ss"; negative or unreadable durations read as 00:00.
QString formatDuration(double seconds);
// "999 B/s", "1.0 KB/s", "1.0 MB/s", "1.00 GB/s"; negative or unreadable rates read as 0.
QString formatRate(double bytesPerSecond);
// A quoted field of a comma-separated file that spreadsheets will not read as a formula.
QString csvSafeField(const QString &text);

} // namespace VantoByteFormatter
