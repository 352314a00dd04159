#pragma once

#include <QString>

// Read-outs of the appearance editors. Stored numbers come from an edited clones.json as
// well, so any double must show: NaN, infinities and numbers beyond every integer type too.
namespace AppearanceReadouts {

// The number with its fraction dropped (towards zero), as decimal digits; "NaN", "∞", "-∞".
QString wholeNumber(double value);
// wholeNumber() followed by "%".
QString percent(double value);

} // namespace AppearanceReadouts
