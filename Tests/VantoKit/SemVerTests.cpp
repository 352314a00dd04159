/*
 * Checks three-part version numbers, the rules for raising them, and the app version read from a
 * bundle's property list. Most tests are tables: a loop feeds each row to one operation and
 * compares the value, or the error it throws, with the row's last column. Versions are built in
 * two ways, through the constructor that turns negative parts into 0 and by setting the parts
 * directly, and many rows depend on that difference. The last tests write property lists into
 * temporary bundles and also start a separate program, because the default bundle belongs to the
 * running process.
 */
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/ProjectVersion.h"
#include "Support/TempHome.h"
#include "KitProbe.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"
#include "VantoKit/Foundation/Versions/VantoSemVer.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Kind = VantoVersionBumpKind;
// Rows place this value, or the one below it, in a part to see whether raising or subtracting
// would leave the 64-bit range.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Goes through the constructor, which turns negative parts into 0, so it cannot build a version
// with a negative part.
VantoSemVer v(qint64 major, qint64 minor, qint64 patch) { return VantoSemVer(major, minor, patch); }

// A version as JSON can carry it: numbers taken as they stand.
VantoSemVer raw(qint64 major, qint64 minor, qint64 patch)
{
    // Setting the members one by one skips the constructor's clamping, so raw(-1, 0, 5) keeps its
    // -1.
    VantoSemVer version;
    version.major = major;
    version.minor = minor;
    version.patch = patch;
    return version;
}

} // namespace

TEST(SemVer, Parsing)
{
    // Outer white space goes first, then a single v or V, then exactly three parts follow. A part
    // may have leading zeros or one sign, but its value must lie between 0 and the 64-bit maximum.
    // So -0 is accepted as 0, while -1 is refused and not clamped as the constructor would do.
    // White space after the v or inside the number is refused.
    const std::pair<const char *, std::optional<VantoSemVer>> cases[] = {
        {"1.2.3", v(1, 2, 3)},
        {"v1.2.3", v(1, 2, 3)},
        {"V1.2.3", v(1, 2, 3)},
        {"  1.2.3 \n", v(1, 2, 3)},
        {"\tv1.2.3\r\n", v(1, 2, 3)},
        {"01.002.3", v(1, 2, 3)},
        {"+1.2.3", v(1, 2, 3)},
        {"1.+2.+3", v(1, 2, 3)},
        {"-0.0.0", v(0, 0, 0)},
        {"0.0.0", v(0, 0, 0)},
        {"9223372036854775807.0.9223372036854775807", raw(kMax, 0, kMax)},
        {"vv1.2.3", std::nullopt},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"1.2.", std::nullopt},
        {".1.2", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"1.2.3+build", std::nullopt},
        {"1.2.x", std::nullopt},
        {"1. 2.3", std::nullopt},
        {"v 1.2.3", std::nullopt},
        {"-1.2.3", std::nullopt},
        {"1.-2.3", std::nullopt},
        {"+.1.2", std::nullopt},
        {"1.2.+-3", std::nullopt},
        {"9223372036854775808.0.0", std::nullopt}, // one past the 64-bit range
        {"99999999999999999999.0.0", std::nullopt},
        {"-9223372036854775808.0.0", std::nullopt},
        {"\xd9\xa1.2.3", std::nullopt},           // an Arabic-Indic digit one
        {"", std::nullopt},
        {"v", std::nullopt},
    };
    // The conversion from UTF-8 matters for the row with two escaped bytes: they form one
    // character that Unicode counts as a digit, and the parser must accept ASCII digits only.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(VantoSemVer::parsing(QString::fromUtf8(text)), expected) << text;
}

TEST(SemVer, ParseReportsTheTextAsPassed)
{
    try {
        VantoSemVer::parse(QStringLiteral(" 1.2 "));
        // Reached only when nothing was thrown; it ends the test at once.
        FAIL() << "no error";
    } catch (const VantoSemVerError &error) {
        // The error carries the text with its outer spaces, although parsing trims them before it
        // looks at the parts. The spaces therefore show up inside the quotes of the message.
        EXPECT_EQ(error, VantoSemVerError::invalidFormat(QStringLiteral(" 1.2 ")));
        EXPECT_EQ(error.text(), QStringLiteral(" 1.2 "));
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Invalid SemVer 2.0.0 string: ' 1.2 ' (expected MAJOR.MINOR.PATCH)."));
        // The inherited narrow-string message must match the description, for callers that catch
        // only the standard exception type.
        EXPECT_STREQ(error.what(), "Invalid SemVer 2.0.0 string: ' 1.2 ' (expected MAJOR.MINOR.PATCH).");
    }
    EXPECT_EQ(VantoSemVer::parse(QStringLiteral("v2.0.1")), v(2, 0, 1));
}

TEST(SemVer, NegativePartsBecomeZeroAndOrderIsNumeric)
{
    EXPECT_EQ(v(-3, 2, -1), raw(0, 2, 0));
    EXPECT_EQ(v(-3, 2, -1).description(), QStringLiteral("0.2.0"));
    EXPECT_EQ(v(1, 4, 2).description(), QStringLiteral("1.4.2"));
    // The description prints parts as they stand and does not clamp, so a negative value from JSON
    // stays visible in error texts.
    EXPECT_EQ(raw(-1, 0, 5).description(), QStringLiteral("-1.0.5"));

    // As text, 1.10.0 would sort before 1.9.9; the parts must be compared as numbers.
    EXPECT_GT(v(1, 10, 0), v(1, 9, 9));
    EXPECT_GT(v(2, 0, 0), v(1, 99, 99));
    EXPECT_LT(v(1, 2, 3), v(1, 2, 4));
    EXPECT_EQ(v(1, 2, 3), v(1, 2, 3));
    EXPECT_LT(raw(-1, 0, 0), v(0, 0, 0));
    // The major part decides even when both lower parts of the other version are at the maximum.
    EXPECT_GT(raw(kMax, 0, 0), v(kMax - 1, kMax, kMax));

    // Equal versions must also hash alike, or the set would hold three entries instead of two.
    const QSet<VantoSemVer> set{v(1, 2, 3), v(1, 2, 3), v(3, 2, 1)};
    EXPECT_EQ(set.size(), 2);
}

TEST(SemVer, Bumps)
{
    struct Case {
        VantoSemVer from;
        Kind kind;
        VantoSemVer to;
    };
    // Raising a part sets the lower ones to 0: a minor bump of 1.2.3 gives 1.3.0. Clamping comes
    // after the addition: with a patch of -7 the sum is -6, which becomes 0, so the result is
    // 0.0.0 and not 0.0.1. A build bump raises nothing but still clamps, turning 1.2.-7 into
    // 1.2.0. At the maximum, a minor bump succeeds with a full patch, because that patch is reset
    // and not raised.
    const Case cases[] = {
        {v(1, 2, 3), Kind::build, v(1, 2, 3)},
        {v(1, 2, 3), Kind::patch, v(1, 2, 4)},
        {v(1, 2, 3), Kind::minor, v(1, 3, 0)},
        {v(1, 2, 3), Kind::major, v(2, 0, 0)},
        // Through the clamping initializer: negative parts from JSON come out as 0.
        {raw(-4, -1, -7), Kind::patch, v(0, 0, 0)},
        {raw(1, 2, -7), Kind::build, v(1, 2, 0)},
        // The other parts may hold the largest value; only the raised part must have room.
        {raw(kMax, kMax, kMax - 1), Kind::patch, raw(kMax, kMax, kMax)},
        {raw(kMax, kMax - 1, kMax), Kind::minor, raw(kMax, kMax, 0)},
        {raw(kMax - 1, kMax, kMax), Kind::major, raw(kMax, 0, 0)},
        {raw(kMax, kMax, kMax), Kind::build, raw(kMax, kMax, kMax)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.from.bumped(c.kind), c.to) << c.from.description().toStdString();
}

TEST(SemVer, BumpPastTheLargestNumberIsReported)
{
    // In each row the part to be raised already holds the maximum, so adding 1 would overflow. The
    // bump must throw before that happens, since signed overflow is undefined in C++.
    const std::pair<VantoSemVer, Kind> cases[] = {
        {raw(1, 2, kMax), Kind::patch},
        {raw(1, kMax, 0), Kind::minor},
        {raw(kMax, 0, 0), Kind::major},
    };
    for (const auto &[from, kind] : cases) {
        try {
            from.bumped(kind);
            // Unlike FAIL, this records the failure and lets the remaining rows run.
            ADD_FAILURE() << from.description().toStdString();
        } catch (const VantoSemVerError &error) {
            // The error names the requested kind and the version before the bump, because no
            // resulting version exists.
            EXPECT_EQ(error, VantoSemVerError::bumpOverflow(kind, from.description()));
            EXPECT_EQ(error.kind(), VantoSemVerError::Kind::bumpOverflow);
        }
    }
    EXPECT_EQ(VantoSemVerError::bumpOverflow(Kind::major, QStringLiteral("9223372036854775807.0.0")).errorDescription(),
              QStringLiteral("Version 9223372036854775807.0.0 cannot take a 'major' bump: the number would pass "
                             "the largest 64-bit integer."));
}

TEST(SemVer, ReleasePolicy)
{
    using E = VantoSemVerError;
    // An empty error means the transition must be accepted.
    struct Case {
        VantoSemVer from, to;
        Kind kind;
        std::optional<E> error;
    };
    const auto down = [](const char *from, const char *to) {
        return E::downgradeNotAllowed(QString::fromLatin1(from), QString::fromLatin1(to));
    };
    const auto jump = [](const char *from, const char *to) {
        return E::multiStepJumpBlocked(QString::fromLatin1(from), QString::fromLatin1(to));
    };
    // Takes QString and not plain characters, because some rows join their text at run time from
    // the largest number.
    const auto unexpected = [](Kind kind, const QString &from, const QString &to) {
        return E::unexpectedBumpKind(kind, from, to);
    };
    const QString maxText = QString::number(kMax);
    // The rows show which error wins when several rules are broken. A downgrade comes first: 1.2.3
    // to 1.2.2 as a build is a downgrade, not a wrong kind. A jump comes next: 1.2.3 to 3.0.0 as a
    // patch is a jump. The jump is measured on the highest part that changed: 1.2.3 to 2.5.9 moves
    // major by 1, so it is no jump, but it does not match the expected 2.0.0 and is reported as an
    // unexpected kind.
    const Case cases[] = {
        {v(1, 2, 3), v(1, 2, 4), Kind::patch, std::nullopt},
        {v(1, 2, 3), v(1, 3, 0), Kind::minor, std::nullopt},
        {v(1, 2, 3), v(2, 0, 0), Kind::major, std::nullopt},
        {v(1, 2, 3), v(1, 2, 3), Kind::build, std::nullopt},
        {v(1, 2, 3), v(1, 2, 2), Kind::patch, down("1.2.3", "1.2.2")},
        {v(1, 2, 3), v(1, 2, 2), Kind::build, down("1.2.3", "1.2.2")},
        {v(1, 2, 3), v(0, 9, 9), Kind::major, down("1.2.3", "0.9.9")},
        {v(1, 2, 3), v(3, 0, 0), Kind::major, jump("1.2.3", "3.0.0")},
        {v(1, 2, 3), v(1, 4, 0), Kind::minor, jump("1.2.3", "1.4.0")},
        {v(1, 2, 3), v(1, 2, 5), Kind::patch, jump("1.2.3", "1.2.5")},
        {v(1, 2, 3), v(3, 0, 0), Kind::patch, jump("1.2.3", "3.0.0")},
        {v(1, 2, 3), v(1, 3, 1), Kind::minor, unexpected(Kind::minor, QStringLiteral("1.2.3"), QStringLiteral("1.3.1"))},
        {v(1, 2, 3), v(1, 2, 4), Kind::minor, unexpected(Kind::minor, QStringLiteral("1.2.3"), QStringLiteral("1.2.4"))},
        {v(1, 2, 3), v(2, 1, 0), Kind::major, unexpected(Kind::major, QStringLiteral("1.2.3"), QStringLiteral("2.1.0"))},
        {v(1, 2, 3), v(1, 2, 3), Kind::patch, unexpected(Kind::patch, QStringLiteral("1.2.3"), QStringLiteral("1.2.3"))},
        {v(1, 2, 3), v(2, 5, 9), Kind::major, unexpected(Kind::major, QStringLiteral("1.2.3"), QStringLiteral("2.5.9"))},
        // Near the 64-bit limits: differences are exact, and no bump can reach past the top.
        {raw(-5, 0, 0), raw(kMax, 0, 0), Kind::major,
         jump("-5.0.0", "9223372036854775807.0.0")},
        {raw(0, 0, 0), raw(kMax, 0, 0), Kind::major, jump("0.0.0", "9223372036854775807.0.0")},
        {raw(kMax - 1, 0, 0), raw(kMax, 0, 0), Kind::major, std::nullopt},
        {raw(kMax, 0, 0), raw(kMax, 0, 0), Kind::major,
         unexpected(Kind::major, maxText + QStringLiteral(".0.0"), maxText + QStringLiteral(".0.0"))},
        {raw(kMax, 0, 0), raw(kMax, 0, 0), Kind::build, std::nullopt},
        {raw(1, 1, kMax), raw(1, 2, 0), Kind::minor, std::nullopt},
        {raw(1, 1, kMax), raw(1, 1, kMax), Kind::patch,
         unexpected(Kind::patch, QStringLiteral("1.1.") + maxText, QStringLiteral("1.1.") + maxText)},
    };
    // For the rows near the limits, the distance from -5 to the maximum is larger than a signed
    // 64-bit number can hold, so a plain subtraction would overflow and could hide the jump.
    // Staying at the maximum with a major bump is reported as an unexpected kind, not as a bump
    // overflow.
    for (const Case &c : cases) {
        const std::string label = c.from.description().toStdString() + " -> " + c.to.description().toStdString();
        try {
            // Acceptance is simply a normal return; each broken rule arrives as an exception.
            VantoSemVer::validateTransition(c.from, c.to, c.kind);
            EXPECT_FALSE(c.error) << label << " was accepted";
        } catch (const VantoSemVerError &error) {
            // Must stop here when no error was expected, because the next line dereferences the
            // optional.
            ASSERT_TRUE(c.error) << label << ": " << error.what();
            EXPECT_EQ(error, *c.error) << label << ": " << error.what();
        }
    }
}

TEST(SemVer, ErrorDescriptions)
{
    // Messages are compared whole, so a change of wording has to be made here too.
    EXPECT_EQ(VantoSemVerError::downgradeNotAllowed(QStringLiteral("1.2.3"), QStringLiteral("1.2.2")).errorDescription(),
              QStringLiteral("Version downgrade blocked: 1.2.3 -> 1.2.2."));
    EXPECT_EQ(VantoSemVerError::multiStepJumpBlocked(QStringLiteral("1.2.3"), QStringLiteral("1.4.0")).errorDescription(),
              QStringLiteral("Multi-step version jump blocked by Tavenmoor policy: 1.2.3 -> 1.4.0. Only +1 increments are permitted."));
    EXPECT_EQ(VantoSemVerError::unexpectedBumpKind(Kind::minor, QStringLiteral("1.2.3"), QStringLiteral("1.2.4")).errorDescription(),
              QStringLiteral("Transition 1.2.3 -> 1.2.4 does not match requested 'minor' bump."));
    // Both errors hold the same two texts, so equality has to take the kind of error into account.
    EXPECT_NE(VantoSemVerError::downgradeNotAllowed(QStringLiteral("1.2.3"), QStringLiteral("1.2.2")),
              VantoSemVerError::multiStepJumpBlocked(QStringLiteral("1.2.3"), QStringLiteral("1.2.2")));
}

TEST(SemVer, JsonForm)
{
    // The text is compared byte for byte, which also settles the key order.
    EXPECT_EQ(Json::encodeCompact(v(1, 4, 2).toJson()), QByteArray(R"({"major":1,"minor":4,"patch":2})"));
    const auto decode = [](const char *json) { return VantoSemVer::fromJson(Json::Reader::of(Json::parse(json))); };
    EXPECT_EQ(decode(R"({"major":1,"minor":4,"patch":2,"extra":true})"), v(1, 4, 2));
    // Decoding does not clamp: the -1 survives, and only a later bump would turn it into 0.
    EXPECT_EQ(decode(R"({"major":-1,"minor":4,"patch":2})"), raw(-1, 4, 2));
    // A double cannot hold this number exactly and would round it to 2^63, so the reader must keep
    // integers as integers on the way in, and the next line checks the way out.
    EXPECT_EQ(decode(R"({"major":9223372036854775807,"minor":0,"patch":0})"), raw(kMax, 0, 0));
    EXPECT_EQ(decode(R"({"major":9223372036854775807,"minor":0,"patch":0})").toJson(), raw(kMax, 0, 0).toJson());
    // A missing key, null, text, a fraction and an array instead of an object are all refused; no
    // part has a default.
    for (const char *json : {R"({"major":1,"minor":4})", R"({"major":1,"minor":4,"patch":null})",
                             R"({"major":1,"minor":4,"patch":"2"})", R"({"major":1,"minor":4,"patch":2.5})", "[1,4,2]"})
        EXPECT_THROW(decode(json), Json::DecodeError) << json;
}

TEST(VersionBumpKind, NamesInOrder)
{
    // The order is part of the contract, running from the smallest change to the largest.
    const auto all = vantoVersionBumpKindNames.allCases();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], Kind::build);
    EXPECT_EQ(all[3], Kind::major);
    EXPECT_EQ(vantoVersionBumpKindNames.name(Kind::minor), QStringLiteral("minor"));
    EXPECT_EQ(vantoVersionBumpKindNames.parse(u"patch"), Kind::patch);
    // Names are matched with their case, and an unknown name gives an empty result instead of an
    // error.
    EXPECT_FALSE(vantoVersionBumpKindNames.parse(u"Patch"));
}

TEST(AppVersion, ReadsTheBundleWithFallbacks)
{
    TempHome home;
    const QString app = home.filePath(QStringLiteral("Versioned.app"));
    const QString plist = app + QStringLiteral("/Contents/Info.plist");
    // Overwrites the same property list each time and opens the bundle afresh, so the values read
    // belong to the dictionary just written.
    const auto versionWith = [&](const QVariantMap &info) {
        Platform::PropertyList::writeFile(plist, info);
        return VantoAppVersion::current(*Platform::Bundle::open(app));
    };
    const QString shortKey = QStringLiteral("CFBundleShortVersionString");
    const QString buildKey = QStringLiteral("CFBundleVersion");

    const VantoAppVersion trimmed = versionWith({{shortKey, QStringLiteral(" 2.0.1\n")}});
    // With no build key in the property list, the number compiled into the project is expected.
    // Each key falls back on its own: the short version still comes from the bundle.
    const QString projectBuild = QLatin1String(Platform::ProjectVersion::buildNumber);
    const VantoAppVersion project{QLatin1String(Platform::ProjectVersion::shortVersion), projectBuild};
    EXPECT_EQ(trimmed, (VantoAppVersion{QStringLiteral("2.0.1"), projectBuild}));
    EXPECT_EQ(trimmed.tag(), QStringLiteral("v2.0.1"));
    EXPECT_EQ(trimmed.detailedDisplay(), QStringLiteral("v2.0.1 (") + projectBuild + u')');
    EXPECT_EQ(trimmed.semVer(), v(2, 0, 1));

    EXPECT_EQ(versionWith({{shortKey, QStringLiteral("1.4.2")}, {buildKey, QStringLiteral(" 120 ")}}),
              (VantoAppVersion{QStringLiteral("1.4.2"), QStringLiteral("120")}));
    // Not text, or blank: the fallbacks (by default the project's own version), taken as passed.
    EXPECT_EQ(versionWith({{shortKey, qint64(3)}, {buildKey, QStringLiteral("  ")}}), project);
    // The property list from the call above is still on disk, so both of its values are unusable
    // and the passed fallbacks are taken. They are not trimmed, unlike values read from the
    // bundle: the spaces around 9.9 remain.
    EXPECT_EQ(VantoAppVersion::current(*Platform::Bundle::open(app), QStringLiteral(" 9.9 "), QStringLiteral("x")),
              (VantoAppVersion{QStringLiteral(" 9.9 "), QStringLiteral("x")}));

    // Any text can be an app version; only the conversion to a three-part version is strict and
    // comes back empty for a suffix.
    const VantoAppVersion odd{QStringLiteral("1.4.2-beta"), QStringLiteral("7")};
    EXPECT_FALSE(odd.semVer());
    EXPECT_EQ(VantoAppVersion({}, QStringLiteral("7")).tag(), QStringLiteral("v"));
}

TEST(AppVersion, DefaultsToTheMainBundle)
{
    TempHome home;
    // The main bundle is that of the running process, so a small program is installed inside a
    // bundle of its own and asked to print its version.
    const QString probe = KitProbe::installInBundle(
        home.path(), QStringLiteral("Main"), QStringLiteral("probe"),
        {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.1.4")}, {QStringLiteral("CFBundleVersion"), QStringLiteral("314")}});
    EXPECT_EQ(KitProbe::run(probe, {QStringLiteral("version")}), QStringLiteral("v3.1.4 (314)"));
    // The same program outside any bundle finds no property list and has to report the project's
    // own version.
    const QString loose = KitProbe::installAt(home.filePath(QStringLiteral("loose")), QStringLiteral("probe"));
    EXPECT_EQ(KitProbe::run(loose, {QStringLiteral("version")}),
              QStringLiteral("v%1 (%2)").arg(QLatin1String(Platform::ProjectVersion::shortVersion),
                                              QLatin1String(Platform::ProjectVersion::buildNumber)));
}
