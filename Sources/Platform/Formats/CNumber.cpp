/*
 * Parses with strtod_l and a C locale object that is created once and kept.
 */
#include "Platform/Formats/CNumber.h"

#include <cstdlib>

#include <locale.h>

namespace Platform {

std::optional<double> parseCDouble(const QString &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || !cLocale)
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // "1.5 " stops one byte short and gives nothing, while " 1.5" passes because strtod skips
    // leading space.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace Platform
