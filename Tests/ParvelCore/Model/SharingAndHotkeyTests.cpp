/*
 * Checks which home items a clone links to for a set of share switches, and how a hotkey is stored
 * and labelled. The two types treat absent keys in opposite ways: share options fall back to a
 * default for each switch, while a hotkey needs its whole record. Both refuse a value of the wrong
 * type.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneHotkeyConfig.h"
#include "ParvelCore/Model/SymlinkShareOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SymlinkShareOptions, DefaultsAndLinkedItems)
{
    EXPECT_EQ(decode<SymlinkShareOptions>("{}").relativePathsToLink(),
              QStringList({u"Desktop"_s, u"Documents"_s, u"Downloads"_s}));
    EXPECT_EQ(decode<SymlinkShareOptions>(R"({"shareSSH": true})").relativePathsToLink(),
              QStringList({u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u".ssh"_s}));
    SymlinkShareOptions some{false, false, false, false, false, false, false};
    EXPECT_TRUE(some.relativePathsToLink().isEmpty());
    // The switches are set in reverse, yet Desktop still comes first: the list has a fixed order
    // of its own.
    some.shareShellRC = true;
    some.shareDesktop = true;
    EXPECT_EQ(some.relativePathsToLink(), QStringList({u"Desktop"_s, u".zshrc"_s}));
    const SymlinkShareOptions all{true, true, true, true, true, true, true};
    EXPECT_EQ(all.relativePathsToLink(), QStringList({u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u".ssh"_s,
                                                      u".gitconfig"_s, u".docker"_s, u".zshrc"_s}));
}

TEST(SymlinkShareOptions, EncodesEverySwitchAndRoundTrips)
{
    const SymlinkShareOptions none{false, false, false, false, false, false, false};
    // Switches that are off must be written too. Desktop, Documents and Downloads default to on,
    // so leaving out a false one would turn it on again at the next read.
    EXPECT_EQ(none.toJson().size(), 7);
    EXPECT_EQ(roundTrip(none), none);
    const SymlinkShareOptions mixed{true, false, true, false, true, false, true};
    EXPECT_EQ(roundTrip(mixed), mixed);
    EXPECT_THROW(decode<SymlinkShareOptions>(R"({"shareDocker": "false"})"), Json::DecodeError);
    EXPECT_TRUE(decode<SymlinkShareOptions>(R"({"shareDesktop": null})").shareDesktop);
}

TEST(CloneHotkeyConfig, Labels)
{
    struct Case {
        quint32 keyCode, modifiers;
        std::optional<QString> characters;
        QString label;
    };
    // Modifier bits are 0x1000 Ctrl, 0x0800 Alt, 0x0200 Shift and 0x0100 Super, so 0x0B00 reads
    // Alt+Shift+Super. A known key code wins over the characters passed: code 0 stays A even with
    // "x". Otherwise the characters are used in upper case, where ß grows to SS, and if they are
    // blank or absent the code itself is shown, as in #50.
    const Case cases[] = {
        {40, 0x1100, std::nullopt, u"Ctrl+Super+K"_s},
        {1, 0x0B00, std::nullopt, u"Alt+Shift+Super+S"_s},
        {0, 0x1A00 | 0x0100, u"x"_s, u"Ctrl+Alt+Shift+Super+A"_s},
        {0, 0x0001, std::nullopt, u"A"_s}, // other bits are ignored
        {49, 0, u"   "_s, u"Space"_s},
        {122, 0x100, std::nullopt, u"Super+F1"_s},
        {111, 0, std::nullopt, u"F12"_s},
        {29, 0, std::nullopt, u"0"_s},
        {27, 0, u"-"_s, u"-"_s},
        {50, 0, u"é"_s, u"É"_s},
        {50, 0, u"ß"_s, u"SS"_s},
        {50, 0, u" \t\n"_s, u"#50"_s},
        {50, 0, std::nullopt, u"#50"_s},
        {36, 0, std::nullopt, u"#36"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CloneHotkeyConfig::formatLabel(c.keyCode, c.modifiers, c.characters), c.label) << c.keyCode;
    EXPECT_EQ(CloneHotkeyConfig::keyName(49, u" "_s), u"Space"_s);
}

TEST(CloneHotkeyConfig, EveryKeyIsRequired)
{
    // The stored label is kept as it was saved, not rebuilt in the Ctrl+Super+K form that
    // formatLabel gives for the same keys.
    const CloneHotkeyConfig hotkey{40, 0x1100, u"⌃⌘K"_s};
    EXPECT_EQ(roundTrip(hotkey), hotkey);
    EXPECT_EQ(decode<CloneHotkeyConfig>(R"({"keyCode": 4294967295, "carbonModifiers": 0, "displayLabel": ""})").keyCode,
              4294967295u);
    // The last two rows lie just outside the unsigned 32-bit range, at -1 and 2^32; the largest
    // value inside it was accepted above.
    for (const char *json : {R"({"keyCode": 40, "carbonModifiers": 4352})",
                             R"({"keyCode": 40, "carbonModifiers": 4352, "displayLabel": null})",
                             R"({"carbonModifiers": 4352, "displayLabel": "K"})",
                             R"({"keyCode": "40", "carbonModifiers": 4352, "displayLabel": "K"})",
                             R"({"keyCode": -1, "carbonModifiers": 4352, "displayLabel": "K"})",
                             R"({"keyCode": 4294967296, "carbonModifiers": 0, "displayLabel": "K"})"})
        EXPECT_THROW(decode<CloneHotkeyConfig>(json), Json::DecodeError) << json;
    // The extra parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_NE((CloneHotkeyConfig{40, 0x1100, u"a"_s}), (CloneHotkeyConfig{40, 0x1100, u"b"_s}));
}
