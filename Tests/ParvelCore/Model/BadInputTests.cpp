// Hostile or broken input gives a clear decoding error or the store's fallback, never a crash.
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Only Json::DecodeError becomes nullopt; another exception type leaves this function and fails
// the calling test. The message is checked here, so every refusal that passes through also has to
// carry some text.
std::optional<CloneInstance> tryDecode(const QByteArray &json)
{
    try {
        return decode<CloneInstance>(json);
    } catch (const Json::DecodeError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        return std::nullopt;
    }
}

} // namespace

TEST(BadInput, HugeNumbersFailOrAreBroughtIntoRange)
{
    struct Case {
        const char *json;
        bool decodes;
    };
    // The checks after the loop pick entries 4, 6 and 7 by index, so add new cases at the end. The
    // integer cases sit around the signed 64-bit limit: 9223372036854775807 is its largest value
    // and decodes, one more is refused. Likewise an fps of 9e18 still fits and is clamped
    // afterwards, while 1e19 does not fit and fails the record.
    const Case cases[] = {
        {R"({"launchCount": 1e300})", false},
        {R"({"launchCount": 9223372036854775808})", false},
        {R"({"launchCount": 1e400})", false}, // not a number JSON can carry
        {R"({"launchCount": 9223372036854775807})", true},
        {R"({"iconStyle": {"hueDegrees": 1e308, "labelFontSize": 1e308, "labelPositionY": -1e308}})", true},
        {R"({"dockEffects": {"runningAC": {"fps": 1e19}}})", false},
        {R"({"dockEffects": {"runningAC": {"fps": 9000000000000000000}}})", true},
        {R"({"proxy": {"port": 1e18}})", true},
        {R"({"proxy": {"port": 1e300}})", false},
        {R"({"globalHotkey": {"keyCode": 1e10, "carbonModifiers": 0, "displayLabel": ""}})", false},
        {R"({"launchCount": NaN})", false},
        {R"({"launchCount": Infinity})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tryDecode(c.json).has_value(), c.decodes) << c.json;
    // Clamping is per field: the hue keeps 1e308 as it stands, while the font size drops to 40 and
    // the position, far below its range, rises to 0.08.
    const CloneInstance clamped = *tryDecode(cases[4].json);
    EXPECT_EQ(clamped.iconStyle.hueDegrees, 1e308);
    EXPECT_EQ(clamped.iconStyle.labelFontSize, 40);
    EXPECT_EQ(clamped.iconStyle.labelPositionY, 0.08);
    EXPECT_EQ(tryDecode(cases[6].json)->dockEffects.runningAC.fps, 30);
    EXPECT_EQ(tryDecode(cases[7].json)->proxy.port, 65535);
}

TEST(BadInput, NonFiniteValuesEncodeAsValidJson)
{
    CloneInstance clone;
    clone.iconStyle.hueDegrees = std::nan("");
    clone.iconStyle.labelFontSize = std::numeric_limits<double>::infinity();
    clone.dockEffects.runningAC.speedPercent = -std::numeric_limits<double>::infinity();
    const CloneInstance back = roundTrip(clone);
    // Non-finite numbers are written as null, which reads back as the key's default.
    EXPECT_EQ(back.iconStyle.hueDegrees, 0);
    EXPECT_EQ(back.iconStyle.labelFontSize, 16);
    EXPECT_EQ(back.dockEffects.runningAC.speedPercent, 100);
    // Here only the absence of an exception counts. Comparing the result with the original would
    // fail in any case, because NaN is not equal to itself.
    const IconStyleConfig made{.hueDegrees = std::nan(""),
                               .labelFontSize = std::nan(""),
                               .labelOutlineWidthPx = std::nan(""),
                               .labelPositionY = std::nan("")};
    EXPECT_NO_THROW(roundTrip(made));
}

TEST(BadInput, DeepNestingIsRefusedOrIgnored)
{
    const QByteArray tooDeep = QByteArray(200000, '[') + QByteArray(200000, ']');
    EXPECT_THROW(Json::parse(tooDeep), Json::DecodeError);
    // 500 levels get through the parser, and under an unknown key they are skipped, so the name
    // after them is still read. The same depth under iconStyle fails, since an array stands where
    // that key needs an object.
    const QByteArray deepUnknown = "{\"future\": " + QByteArray(500, '[') + QByteArray(500, ']') + ", \"name\": \"A\"}";
    EXPECT_EQ(tryDecode(deepUnknown)->name, u"A"_s);
    const QByteArray deepKnown = "{\"iconStyle\": " + QByteArray(500, '[') + QByteArray(500, ']') + "}";
    EXPECT_FALSE(tryDecode(deepKnown));
}

TEST(BadInput, TextsAndEncodings)
{
    // The bytes ff and fe never occur in UTF-8. In the next case c3 opens a two-byte sequence, but
    // 28 is an ordinary bracket and cannot continue it.
    EXPECT_THROW(Json::parse("{\"name\": \"bad \xff\xfe\"}"), Json::DecodeError);
    EXPECT_THROW(Json::parse("{\"name\": \"\xc3\x28\"}"), Json::DecodeError);
    EXPECT_THROW(Json::parse(""), Json::DecodeError);
    EXPECT_THROW(Json::parse("{\"name\": \"A\"} trailing"), Json::DecodeError);
    // Control characters, NUL, lone surrogates and long texts pass through.
    const auto odd = tryDecode(R"({"name": "a\u0000b\u0001\n\"\\/", "notes": "\ud800 lone", "sourceAppName": "😀"})");
    // The lines below dereference the result, so the test has to stop here if decoding failed.
    ASSERT_TRUE(odd);
    // The _s literal carries its length, so the NUL after the first letter does not cut the
    // expected text short.
    EXPECT_EQ(odd->name, u"a\0b\u0001\n\"\\/"_s);
    EXPECT_EQ(roundTrip(*odd).name, odd->name);
    EXPECT_EQ(roundTrip(*odd).sourceAppName, u"😀"_s);
    CloneInstance big;
    big.notes = QString(4 * 1024 * 1024, u'x');
    EXPECT_EQ(roundTrip(big).notes.size(), big.notes.size());
}

TEST(BadInput, IdentifiersAndDates)
{
    // The ids are one digit short, one character too long, without hyphens, begun with a
    // full-width digit, and empty. The dates have a month 13, a 29 February outside a leap year,
    // an hour 24, an impossible offset, a five-digit year and a fraction without digits.
    const char *bad[] = {
        R"({"id": "6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3"})",
        R"({"id": "6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3DX"})",
        R"({"id": "6F1C2B9A0D3E4A5B9C7D8E9F0A1B2C3D"})",
        R"({"id": "６F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"})",
        R"({"id": ""})",
        R"({"createdAt": "2025-13-01T00:00:00Z"})",
        R"({"createdAt": "2025-02-29T00:00:00Z"})",
        R"({"createdAt": "2025-01-01T24:00:00Z"})",
        R"({"createdAt": "2025-01-01T00:00:00+99:00"})",
        R"({"createdAt": "99999-01-01T00:00:00Z"})",
        R"({"createdAt": "2025-01-01T00:00:00.Z"})",
        R"({"createdAt": ""})",
    };
    for (const char *json : bad)
        EXPECT_FALSE(tryDecode(json)) << json;
    // 2024 is a leap year, so the day exists. The offset is taken off to reach UTC: 23:59:59 at
    // +02:00 is 21:59:59Z.
    EXPECT_EQ(tryDecode(R"({"createdAt": "2024-02-29T23:59:59+02:00"})")->createdAt,
              *Json::parseDate(u"2024-02-29T21:59:59Z"_s));
}

TEST(BadInput, StoreFilesOfEveryShapeLoadAsTheFallback)
{
    QTemporaryDir root;
    // One store serves every shape and also the final lists, so a load has to read the file anew
    // and not keep an earlier result.
    const ParvelStore store(root.path());
    const QByteArray shapes[] = {
        "",
        "null",
        "true",
        "\"clones\"",
        "42",
        "{}",
        "[null]",
        "[[]]",
        "[5, null]",
        "\xef\xbb\xbf[]",
        "[{\"name\": \"\xff\"}]",
        QByteArray(300000, '['),
        QByteArray("[") + QByteArray(1 << 20, ' '),
        QByteArray(1000, '\0'),
    };
    for (const QByteArray &bytes : shapes) {
        for (const QString &name : {u"clones.json"_s, u"groups.json"_s, u"settings.json"_s}) {
            QFile file(QDir(root.path()).filePath(name));
            // Truncating matters because the shapes differ in length; the tail of a longer one
            // would otherwise remain. The file closes at the end of each pass, which puts the
            // bytes on disk before the store reads them.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        EXPECT_TRUE(store.loadClones().isEmpty()) << bytes.left(20).toStdString();
        EXPECT_TRUE(store.loadGroups().isEmpty()) << bytes.left(20).toStdString();
        EXPECT_EQ(store.loadSettings(), ParvelSettings()) << bytes.left(20).toStdString();
        EXPECT_FALSE(store.findClone(u"a"_s));
    }
    // In a list, only what is no record is left out.
    for (const QString &name : {u"clones.json"_s, u"groups.json"_s}) {
        QFile file(QDir(root.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The empty object decodes to a record made of defaults, while 5 is no object, so one of
        // the two elements remains.
        file.write("[{}, 5]");
    }
    EXPECT_EQ(store.loadClones().size(), 1);
    EXPECT_EQ(store.loadGroups().size(), 1);
}
