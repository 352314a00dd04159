#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <optional>

// How the credits views show amounts and sizes and read typed caps.
namespace VantoCreditsUIFormatter {

// In the language's number format: no decimals from 100 on, none for a value within 0.005 of
// a whole number, else one or two. Not finite or negative: 0.
QString formatCredits(double value, VantoLanguage language);
// "1.5 GB" from 2^30 bytes on, else "512 MB" (powers of 1024, a point as separator); "" for
// 0 or less.
QString formatBytes(qint64 bytes);

struct LimitInput {
    bool valid = false;
    std::optional<double> value;    // none: unlimited
    friend bool operator==(const LimitInput &, const LimitInput &) = default;
};
// A typed cap: blank or 0 is unlimited; blanks are dropped and commas read as points; any
// other text must be one non-negative finite C number.
LimitInput parseLimitInput(const QString &text);
// The text of a stored cap for its field: "" for none, 0 or less and not finite; a whole
// number without decimals; else two decimals.
QString editableNumberText(std::optional<double> value);

} // namespace VantoCreditsUIFormatter
