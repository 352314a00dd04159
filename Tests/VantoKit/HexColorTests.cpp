/*
 * Checks hex colour parsing, including its blue fallback for unreadable text, and formatting back
 * to upper-case #RRGGBB.
 */
#include "VantoKit/Foundation/Design/VantoHexColor.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VantoHexColor, ReadsAndWritesHexColours)
{
    const QColor blue(0x3B, 0x82, 0xF6);
    for (const QString &text : {u"#3b82f6"_s, u"  3B82F6  "_s, u"#zz"_s, u""_s, u"0x3B82F6"_s})
        EXPECT_EQ(VantoHexColor::parseHexColor(text), blue) << text.toStdString();
    EXPECT_EQ(VantoHexColor::parseHexColor(u"0x00FF00"_s), QColor(0, 255, 0));
    // Three digits are not shorthand: FFF is read as the number 0x000FFF.
    EXPECT_EQ(VantoHexColor::parseHexColor(u"#FFF"_s), QColor(0, 0x0F, 0xFF));
    // Reading stops at the first non-hex character, leaving 0x12345, which is 01 23 45.
    EXPECT_EQ(VantoHexColor::parseHexColor(u"#12345g"_s), QColor(0x01, 0x23, 0x45));

    // Components outside 0 to 1 are clamped, and 0.5 rounds up to 128, hex 80.
    EXPECT_EQ(VantoHexColor::hexString(QColor::fromRgbF(1.2f, 0.5f, -0.1f)), u"#FF8000"_s);
    EXPECT_EQ(VantoHexColor::hexString(QColor(0x3B, 0x82, 0xF6)), u"#3B82F6"_s);
    EXPECT_EQ(VantoHexColor::hexString(QColor()), u"#FFFFFF"_s);
    EXPECT_EQ(VantoHexColor::hexString(QColor::fromHsv(120, 255, 255)), u"#00FF00"_s);
}
