/*
 * Checks how application names and bundle identifiers are turned into a known identity. Exact
 * lookup by raw value is set against the tolerant resolve, which takes the last non-empty piece
 * between dots, lowers its case, drops spaces and punctuation, and then compares it with raw
 * values and some alternative names. The last test finds the identity of a running program, which
 * depends on that program's own bundle and file name, so it installs probe executables in a
 * temporary home and reads what they print.
 */
#include "KitProbe.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

std::optional<VantoAppIdentity> resolve(const QString &name) { return VantoAppIdentity::resolve(name); }

} // namespace

// Positions are pinned as well as the count, so inserting or moving a case fails here even when
// its raw value is right.
TEST(AppIdentity, CasesGroupsAndRawIdentifiers)
{
    const QList<VantoAppIdentity> all = VantoAppIdentity::allCases();
    // Has to stop the test on a wrong count, because the positions below are read without a range
    // check.
    ASSERT_EQ(all.size(), 82);
    const std::pair<int, VantoAppIdentity::Case> named[] = {
        {16, VantoAppIdentity::dunmarrow}, {17, VantoAppIdentity::pondrel}, {23, VantoAppIdentity::thessin},
        {30, VantoAppIdentity::parvel},    {40, VantoAppIdentity::corvath}, {41, VantoAppIdentity::pellory},
        {50, VantoAppIdentity::kilnor},    {51, VantoAppIdentity::sorrelin}, {52, VantoAppIdentity::dravon},
        {56, VantoAppIdentity::brovik},    {1, VantoAppIdentity::tandelPlus}, {2, VantoAppIdentity::wickle},
        {9, VantoAppIdentity::mirelStudio},
    };
    for (const auto &[position, identity] : named)
        EXPECT_EQ(all.at(position), identity) << position;
    // The first case of each group.
    EXPECT_EQ(all.at(31), VantoAppIdentity::murlow);
    EXPECT_EQ(all.at(49), VantoAppIdentity::grimtholl);
    // agentBrowser is a second name for the same value, not a case of its own.
    EXPECT_EQ(VantoAppIdentity(VantoAppIdentity::agentBrowser), VantoAppIdentity::brovik);

    QSet<QString> seen;
    for (const VantoAppIdentity identity : all) {
        const QString raw = identity.rawValue();
        EXPECT_FALSE(raw.isEmpty());
        // Raw values use only a to z, so the cleaning in resolve leaves them unchanged and each
        // one resolves to itself. A space or hyphen in one would be stripped from the input and
        // never match.
        for (const QChar c : raw)
            EXPECT_TRUE(c >= QLatin1Char('a') && c <= QLatin1Char('z')) << raw.toStdString();
        // A repeated raw value would make the lookup from text ambiguous.
        EXPECT_FALSE(seen.contains(raw)) << raw.toStdString();
        seen.insert(raw);
        EXPECT_EQ(identity.id(), raw);
        EXPECT_EQ(VantoAppIdentity::fromRawValue(raw), identity);
        EXPECT_EQ(resolve(raw), identity);
    }
    EXPECT_EQ(VantoAppIdentity(VantoAppIdentity::parvel).rawValue(), QStringLiteral("parvel"));
    // The capital in the C++ name is not carried into the raw value.
    EXPECT_EQ(VantoAppIdentity(VantoAppIdentity::tandelPlus).rawValue(), QStringLiteral("tandelplus"));
}

TEST(AppIdentity, RawValueMatchIsExactWhileResolveIsForgiving)
{
    EXPECT_FALSE(VantoAppIdentity::fromRawValue(QStringLiteral("Parvel")));
    EXPECT_EQ(resolve(QStringLiteral("Parvel")), VantoAppIdentity::parvel);
}

TEST(AppIdentity, ResolvesNames)
{
    struct Case {
        const char *name;
        std::optional<VantoAppIdentity::Case> expected;
    };
    // For example, "com.tavenmoor.wickle-brash" is cut to "wickle-brash" and cleaned to
    // "wicklebrash", an alternative name of wickle. "Wickle & Brash" ends up the same, but "Wickle
    // and Brash" becomes "wickleandbrash" and needs an entry of its own. Digits and non-ASCII
    // letters are not dropped, so they prevent a match.
    const Case cases[] = {
        {"com.tavenmoor.parvel", VantoAppIdentity::parvel},
        {"org.example.anything.parvel", VantoAppIdentity::parvel},
        {"Parvel", VantoAppIdentity::parvel},
        {"PARVEL", VantoAppIdentity::parvel},
        {"par-vel", VantoAppIdentity::parvel},
        {"Par vel", VantoAppIdentity::parvel},
        {"parvel.", VantoAppIdentity::parvel},        // empty last piece dropped
        {"com.tavenmoor.parvel..", VantoAppIdentity::parvel},
        {"par_vel!", VantoAppIdentity::parvel},
        {"Tandel Plus", VantoAppIdentity::tandelPlus},
        {"com.tavenmoor.TandelPlus", VantoAppIdentity::tandelPlus},
        {"parvel 2", std::nullopt},                   // the digit survives
        {"parvel-cli", std::nullopt},                 // "parvelcli"
        {"", std::nullopt},
        {"...", std::nullopt},
        {"parvél", std::nullopt},                     // letters outside ASCII survive
        {"parvel.app", std::nullopt},                 // the last piece is "app"
        // Other names of suite applications.
        {"Velmorrow", VantoAppIdentity::brovik},
        {"Wickle and Brash", VantoAppIdentity::wickle},
        {"Wickle & Brash", VantoAppIdentity::wickle},
        {"com.tavenmoor.wickle-brash", VantoAppIdentity::wickle},
        {"Tandel", VantoAppIdentity::tandelPlus},
        {"Mirel", VantoAppIdentity::mirelStudio},
        {"Mirel Studio", VantoAppIdentity::mirelStudio},
    };
    for (const Case &c : cases) {
        // Decoded as UTF-8 because one of the names contains an accented letter.
        const auto result = resolve(QString::fromUtf8(c.name));
        if (c.expected)
            EXPECT_EQ(result, VantoAppIdentity(*c.expected)) << c.name;
        else
            EXPECT_FALSE(result) << c.name << " gave " << result->rawValue().toStdString();
    }
}

TEST(AppIdentity, FullUnicodeLowerCasing)
{
    // Capital I with a dot lowers to "i" and a combining dot; the mark is kept, so no match.
    EXPECT_FALSE(resolve(QStringLiteral("K\u0130lnor")));
    EXPECT_EQ(resolve(QStringLiteral("KILNOR")), VantoAppIdentity::kilnor);
}

// Sources are tried in turn: identifier, display name, bundle name, process name. One that
// resolves to no known identity does not end the search; the next is tried.
TEST(AppIdentity, CurrentFollowsBundleIdentifierThenNamesThenProcessName)
{
    TempHome home;
    // The executable is called "probe", which is no known name, so in bundles A to D the process
    // name cannot supply the answer. Each call needs a different bundle name to get a bundle of
    // its own.
    const auto identityOf = [&](const QString &name, const QVariantMap &info) {
        const QString probe = KitProbe::installInBundle(home.path(), name, QStringLiteral("probe"), info);
        return KitProbe::run(probe, {QStringLiteral("identity")});
    };
    const QString id = QStringLiteral("CFBundleIdentifier");
    const QString display = QStringLiteral("CFBundleDisplayName");
    const QString bundleName = QStringLiteral("CFBundleName");

    // Identifier and display name disagree on purpose; the identifier wins.
    EXPECT_EQ(identityOf(QStringLiteral("A"), {{id, QStringLiteral("com.tavenmoor.parvel")},
                                               {display, QStringLiteral("Pellory")}}),
              QStringLiteral("parvel"));
    // The identifier ends in "nothing", which is unknown, so the display name is used, ahead of
    // the bundle name.
    EXPECT_EQ(identityOf(QStringLiteral("B"), {{id, QStringLiteral("com.tavenmoor.nothing")},
                                               {display, QStringLiteral("Parvel")},
                                               {bundleName, QStringLiteral("Pellory")}}),
              QStringLiteral("parvel"));
    // A display name that is no text is passed over.
    EXPECT_EQ(identityOf(QStringLiteral("C"), {{display, qint64(7)}, {bundleName, QStringLiteral("Pellory")}}),
              QStringLiteral("pellory"));
    // Nothing in the bundle: the process name decides.
    EXPECT_EQ(identityOf(QStringLiteral("D"), {{bundleName, QStringLiteral("Unknown")}}), QStringLiteral("none"));
    // Here the executable itself is called kilnor and no bundle information is given, so only the
    // process name can produce the result.
    const QString named = KitProbe::installInBundle(home.path(), QStringLiteral("E"), QStringLiteral("kilnor"), {});
    EXPECT_EQ(KitProbe::run(named, {QStringLiteral("identity")}), QStringLiteral("kilnor"));

    // Loose programs: the command-line tool's file name joins into no identifier.
    const QString cli = KitProbe::installAt(home.filePath(QStringLiteral("loose")), QStringLiteral("parvel-cli"));
    EXPECT_EQ(KitProbe::run(cli, {QStringLiteral("identity")}), QStringLiteral("none"));
    // Outside a bundle the file name goes through the same tolerant matching, so the capital S
    // does no harm.
    const QString sorrelin = KitProbe::installAt(home.filePath(QStringLiteral("loose")), QStringLiteral("Sorrelin"));
    EXPECT_EQ(KitProbe::run(sorrelin, {QStringLiteral("identity")}), QStringLiteral("sorrelin"));
}
