#pragma once

#include <QString>

namespace Platform {

// The platform's byte-count texts: file counts step by 1000, memory counts by 1024.
// 0 is "Zero KB", 1 is "1 byte", below one KB "N bytes"; KB without fraction digits, MB
// with one, GB and larger with two, trailing fraction zeros dropped ("1.5 MB", "2.05 GB").
enum class ByteCountStyle { File, Memory };

enum class ByteUnit { Byte, KB, MB, GB, TB, PB, EB };

// A byte count reduced to the unit it is shown in. A count of 0 is 0 KB.
struct ByteMeasure {
    bool negative = false;
    double value = 0; // rounded to fractionDigits
    int fractionDigits = 0;
    ByteUnit unit = ByteUnit::KB;
};

ByteMeasure measureByteCount(qint64 bytes, ByteCountStyle style = ByteCountStyle::File);

// The measure's number with its sign, trailing fraction zeros dropped, `decimalPoint` between
// the whole and the fraction digits ("1.5", "-2,05").
QString byteMeasureNumber(const ByteMeasure &measure, QChar decimalPoint = QLatin1Char('.'));

// The count in English, as messages of the platform itself say it.
QString formatByteCount(qint64 bytes, ByteCountStyle style = ByteCountStyle::File);

} // namespace Platform
