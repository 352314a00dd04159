/*
 * Turns credit amounts, byte counts and stored caps into text and reads typed caps back. Credit
 * amounts follow the language's number format, while sizes and editable caps use a plain point.
 * The text made for a cap's field can therefore go through the parser again, an empty field
 * standing for no cap in both directions. Nothing here keeps state.
 */
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"

#include "Platform/Formats/CNumber.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace VantoCreditsUIFormatter {
namespace {

// 4.996 counts as whole, 4.99 does not. These are the values that two decimals would print as
// "5.00".
bool nearWhole(double value) { return std::abs(value - std::round(value)) < 0.005; }

// 2^63: from here on a whole number has no 64-bit integer text.
constexpr double integerLimit = 9223372036854775808.0;

} // namespace

QString formatCredits(double value, VantoLanguage language)
{
    if (!std::isfinite(value) || value < 0)
        value = 0;
    const QLocale locale(language.rawValue());
    QString text;
    if (value >= 100 || nearWhole(value)) {
        text = locale.toString(value, 'f', 0);
    } else {
        // One or two decimals: a second that is 0 is dropped.
        text = locale.toString(value, 'f', 2);
        // 2.50 becomes "2.5" and 2.05 stays; the zero is the locale's own digit, which need not be
        // "0".
        if (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
    }
    return text.isEmpty() ? QString::asprintf("%.1f", value) : text;
}

QString formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return {};
    const double gib = double(bytes) / double(1LL << 30);
    if (gib >= 1)
        return QString::asprintf("%.1f GB", gib);
    return QString::asprintf("%.0f MB", double(bytes) / double(1 << 20));
}

LimitInput parseLimitInput(const QString &text)
{
    QString typed = text.trimmed();
    if (typed.isEmpty())
        return {true, std::nullopt};
    // A comma is a decimal point here, never a thousands separator: "1,5" reads as 1.5 and "1,000"
    // as 1, while "1 000" is 1000.
    typed.remove(u' ').replace(u',', u'.');
    const std::optional<double> number = Platform::parseCDouble(typed);
    if (!number || !std::isfinite(*number) || *number < 0)
        return {false, std::nullopt};
    if (*number == 0)
        return {true, std::nullopt};
    return {true, *number};
}

QString editableNumberText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value <= 0)
        return {};
    // The limit keeps the cast within qint64, as converting a larger double is undefined; such
    // values take the two-decimal form.
    if (nearWhole(*value) && std::round(*value) < integerLimit)
        return QString::number(qint64(std::round(*value)));
    return QString::asprintf("%.2f", *value);
}

} // namespace VantoCreditsUIFormatter
