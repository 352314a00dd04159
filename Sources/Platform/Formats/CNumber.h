#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The whole text read as one floating-point number by the C library's rules in the C locale
// (sign, digits, fraction, exponent, hexadecimal, "inf", "nan"), whatever the process's
// locale; nothing when any character is left over or the text is empty.
std::optional<double> parseCDouble(const QString &text);

} // namespace Platform
