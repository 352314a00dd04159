/*
 * Tables of inputs and exact texts pin down how credit amounts and byte counts are shown and how a
 * typed limit is read and written back. The functions are called directly and share no state; the
 * last check feeds the editable text back into the parser.
 */
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoCreditsUIFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
namespace VantoCreditsUIFormatter {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

// Values that are not finite or are negative show as 0. Decimals go when they round away, as in
// 99.996 to 100, and at 1234.56 too; 1e19 is beyond a signed 64-bit integer.
TEST(CreditsFormatter, CreditsInTheLanguagesFormat)
{
    const struct {
        double value;
        VantoLanguage language;
        QString text;
    } cases[] = {
        {qQNaN(), VantoLanguage::en, u"0"_s},
        {infinity, VantoLanguage::en, u"0"_s},
        {-3, VantoLanguage::en, u"0"_s},
        {42, VantoLanguage::en, u"42"_s},
        {5.001, VantoLanguage::en, u"5"_s},
        {12.3, VantoLanguage::en, u"12.3"_s},
        {12.3, VantoLanguage::tr, u"12,3"_s},
        {12.34, VantoLanguage::en, u"12.34"_s},
        {0.5, VantoLanguage::en, u"0.5"_s},
        {1234.56, VantoLanguage::en, u"1,235"_s},
        {1234.56, VantoLanguage::tr, u"1.235"_s},
        {99.996, VantoLanguage::en, u"100"_s},
        {1e19, VantoLanguage::en, u"10,000,000,000,000,000,000"_s},
    };
    for (const auto &[value, language, text] : cases)
        EXPECT_EQ(formatCredits(value, language), text) << value;
}

TEST(CreditsFormatter, Bytes)
{
    EXPECT_EQ(formatBytes(0), u""_s);
    EXPECT_EQ(formatBytes(-5), u""_s);
    EXPECT_EQ(formatBytes(536870912), u"512 MB"_s);
    EXPECT_EQ(formatBytes(1610612736), u"1.5 GB"_s);
    // The unit is chosen before rounding: one byte short of 1 GB is still counted in MB and rounds
    // up to 1024.
    EXPECT_EQ(formatBytes((1LL << 30) - 1), u"1024 MB"_s);
}

// Blank and zero are valid but carry no value. A comma is the decimal mark, so "1,000.5" has two;
// spaces are dropped, even inside, but an inner tab is not.
TEST(CreditsFormatter, TypedLimits)
{
    const struct {
        QString text;
        LimitInput parsed;
    } cases[] = {
        {u""_s, {true, std::nullopt}},
        {u"   "_s, {true, std::nullopt}},
        {u"0"_s, {true, std::nullopt}},
        {u"-0"_s, {true, std::nullopt}},
        {u" 1 000 \n"_s, {true, 1000}},
        {u"12,5"_s, {true, 12.5}},
        {u"1e2"_s, {true, 100}},
        {u"0x10"_s, {true, 16}},    // the C library reads hexadecimal
        {u"1,000.5"_s, {false, std::nullopt}},
        {u"1\t2"_s, {false, std::nullopt}},
        {u"-5"_s, {false, std::nullopt}},
        {u"abc"_s, {false, std::nullopt}},
        {u"12abc"_s, {false, std::nullopt}},
        {u"inf"_s, {false, std::nullopt}},
        {u"nan"_s, {false, std::nullopt}},
        {u"1e999"_s, {false, std::nullopt}},
    };
    for (const auto &[text, parsed] : cases) {
        const LimitInput result = parseLimitInput(text);
        EXPECT_EQ(result.valid, parsed.valid) << text.toStdString();
        EXPECT_EQ(result.value, parsed.value) << text.toStdString();
    }
}

// Whole numbers lose their decimals after rounding to two places, others keep both: 25.004 gives
// 25 and 12.5 gives 12.50.
TEST(CreditsFormatter, EditableLimits)
{
    const struct {
        std::optional<double> value;
        QString text;
    } cases[] = {
        {std::nullopt, u""_s}, {0, u""_s},         {-1, u""_s},         {qQNaN(), u""_s},
        {infinity, u""_s},     {25, u"25"_s},      {25.004, u"25"_s},   {12.5, u"12.50"_s},
        {0.004, u"0"_s},       {9007199254740992.0, u"9007199254740992"_s},
        {9223372036854775808.0, u"9223372036854775808.00"_s},    // 2^63: no 64-bit whole number
    };
    // The -99 only marks a missing value in the failure message.
    for (const auto &[value, text] : cases)
        EXPECT_EQ(editableNumberText(value), text) << value.value_or(-99);
    // 0.004 is written as "0", which reads back as no value.
    EXPECT_EQ(parseLimitInput(editableNumberText(0.004)), (LimitInput{true, std::nullopt}));
}

} // namespace VantoCreditsUIFormatter
