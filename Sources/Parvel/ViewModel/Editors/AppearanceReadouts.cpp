#include "Parvel/ViewModel/Editors/AppearanceReadouts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace AppearanceReadouts {

QString wholeNumber(double value)
{
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value > 0 ? u"∞"_s : u"-∞"_s;
    const double whole = std::trunc(value);
    // Formatting the double itself: no conversion to an integer type that could overflow.
    return whole == 0 ? u"0"_s : QString::number(whole, 'f', 0);
}

QString percent(double value)
{
    return wholeNumber(value) + u'%';
}

} // namespace AppearanceReadouts
