/*
 * Writes a byte count as text in the chosen language. The platform code picks the unit and the
 * value, the language's locale supplies only the decimal separator, and vantoText chooses between
 * the wordings. Zero and a single byte are settled before any number is formatted.
 */
#include "VantoKit/Foundation/Localization/VantoByteCount.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QChar byteCountDecimalPoint(VantoLanguage language)
{
    const QLocale locale = language.locale();
    // A locale that writes digits of its own (Arabic, Persian) pairs them with its own
    // separator; beside the digits the texts use, the point reads right.
    if (locale.zeroDigit() != u"0"_s)
        return u'.';
    const QString point = locale.decimalPoint();
    // A separator that is not exactly one QChar cannot be returned here, so the point stands in.
    return point.size() == 1 ? point.at(0) : u'.';
}

} // namespace

QString vantoByteCount(qint64 bytes, Platform::ByteCountStyle style, VantoLanguage language)
{
    using Platform::ByteUnit;
    const Platform::ByteMeasure measure = Platform::measureByteCount(bytes, style);
    // Comes before the units, so zero reads "Zero KB" in every style.
    if (measure.value == 0)
        return vantoText(u"Zero KB"_s, u"Sıfır KB"_s, language);
    // Only plus one is singular; minus one takes the plural wording below.
    if (measure.unit == ByteUnit::Byte && measure.value == 1 && !measure.negative)
        return vantoText(u"1 byte"_s, u"1 bayt"_s, language);
    const QString n = Platform::byteMeasureNumber(measure, byteCountDecimalPoint(language));
    switch (measure.unit) {
    case ByteUnit::Byte: return vantoText(n + u" bytes"_s, n + u" bayt"_s, language);
    case ByteUnit::KB: return vantoText(n + u" KB"_s, n + u" KB"_s, language);
    case ByteUnit::MB: return vantoText(n + u" MB"_s, n + u" MB"_s, language);
    case ByteUnit::GB: return vantoText(n + u" GB"_s, n + u" GB"_s, language);
    case ByteUnit::TB: return vantoText(n + u" TB"_s, n + u" TB"_s, language);
    case ByteUnit::PB: return vantoText(n + u" PB"_s, n + u" PB"_s, language);
    case ByteUnit::EB: return vantoText(n + u" EB"_s, n + u" EB"_s, language);
    }
    // Reached only for a unit without a case above: the number then stands alone.
    return n;
}
