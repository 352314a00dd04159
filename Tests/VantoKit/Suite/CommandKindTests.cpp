/*
 * Pins down the table of command kinds: its size and order, the owner and execution style of its
 * entries, and which kinds can be turned into a tool invocation. One test tallies the whole list
 * and then checks chosen positions; the other checks that raw values convert both ways without
 * tolerance for case. Adding, moving or restyling a kind means changing the totals and positions
 * here together.
 */
#include "VantoKit/Suite/VantoSuiteCLIBridge.h"
#include "VantoKit/Suite/VantoSuiteCommandKind.h"

#include "Platform/Formats/Json.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Style = VantoSuiteCommandExecutionStyle;

namespace {

// An envelope that gives every rule what it may need.
std::optional<VantoSuiteCLIInvocation> invocationWithEverything(VantoSuiteCommandKind kind)
{
    // The optional fields are all filled, so a missing result means that the kind has no tool, not
    // that an input was lacking. The envelope is addressed to Thessin whatever the kind, which
    // lets the caller see that the invocation's target comes from the kind's owner.
    return VantoSuiteCLIBridge::invocation({QUuid::createUuid(), QDateTime::currentDateTimeUtc(), VantoSuiteApp::thessin,
                                            VantoSuiteApp::thessin, kind, 4242, u"target"_s, u"on"_s});
}

} // namespace

TEST(SuiteCommandKind, StylesOwnersAndPositions)
{
    const QList<VantoSuiteCommandKind> all = VantoSuiteCommandKind::allCases();
    // Stops the test on a wrong size, because the lookups further down index this list up to
    // position 139.
    ASSERT_EQ(all.size(), 139);
    QMap<Style, int> styles;
    int invocations = 0;
    QSet<QString> raws;
    QSet<VantoSuiteApp::Case> owners;
    for (const VantoSuiteCommandKind kind : all) {
        ++styles[kind.executionStyle()];
        EXPECT_EQ(kind.isHeadlessFeature(), kind.executionStyle() == Style::headlessFeature);
        const bool invoked = invocationWithEverything(kind).has_value();
        invocations += invoked;
        // The rule holds one way only: a kind with an invocation is headless, but of the 75
        // headless kinds only 50 have one, which leaves 25 without.
        if (invoked) {
            EXPECT_TRUE(kind.isHeadlessFeature()) << kind.rawValue().toStdString();
            EXPECT_EQ(invocationWithEverything(kind)->targetApp, kind.owner());
        }
        raws.insert(kind.rawValue());
        owners.insert(kind.owner().value());
        EXPECT_EQ(kind.toJson(), QJsonValue(kind.rawValue()));
        EXPECT_EQ(VantoSuiteCommandKind::fromJson(kind.toJson()), kind);
    }
    // The three totals add up to the whole list: 75 + 14 + 50 = 139.
    EXPECT_EQ(styles[Style::headlessFeature], 75);
    EXPECT_EQ(styles[Style::overlayOrMiniUI], 14);
    EXPECT_EQ(styles[Style::openUI], 50);
    EXPECT_EQ(invocations, 50);
    // As many distinct raw values as kinds means that no two kinds share one.
    EXPECT_EQ(raws.size(), 139);
    EXPECT_EQ(owners.size(), 40) << "the eight named siblings and 32 more";

    // Samples that tie a position to its kind, raw text, owner and style. A kind inserted in the
    // middle shifts all later positions and shows up here.
    const struct {
        int position;    // 1-based
        VantoSuiteCommandKind::Case kind;
        const char *raw;
        VantoSuiteApp::Case owner;
        Style style;
    } named[] = {
        {1, VantoSuiteCommandKind::ramSmartOffload, "ramSmartOffload", VantoSuiteApp::kilnor, Style::headlessFeature},
        {5, VantoSuiteCommandKind::ramOpenDiskLab, "ramOpenDiskLab", VantoSuiteApp::kilnor, Style::openUI},
        {7, VantoSuiteCommandKind::ramToggleHUD, "ramToggleHUD", VantoSuiteApp::kilnor, Style::overlayOrMiniUI},
        {11, VantoSuiteCommandKind::killProcessTree, "killProcessTree", VantoSuiteApp::dravon, Style::headlessFeature},
        {15, VantoSuiteCommandKind::killOpenPorts, "killOpenPorts", VantoSuiteApp::dravon, Style::openUI},
        {19, VantoSuiteCommandKind::pulseStartThermalBenchmark, "pulseStartThermalBenchmark", VantoSuiteApp::sorrelin, Style::openUI},
        {37, VantoSuiteCommandKind::musicTogglePlayPause, "musicTogglePlayPause", VantoSuiteApp::pellory, Style::headlessFeature},
        {40, VantoSuiteCommandKind::musicSetVolume, "musicSetVolume", VantoSuiteApp::pellory, Style::headlessFeature},
        {42, VantoSuiteCommandKind::mixerToggleAppMute, "mixerToggleAppMute", VantoSuiteApp::corvath, Style::headlessFeature},
        {45, VantoSuiteCommandKind::mindAskPrompt, "mindAskPrompt", VantoSuiteApp::thessin, Style::headlessFeature},
        {47, VantoSuiteCommandKind::mindToggleQuickBar, "mindToggleQuickBar", VantoSuiteApp::thessin, Style::overlayOrMiniUI},
        {122, VantoSuiteCommandKind::focusStartTaskSession, "focusStartTaskSession", VantoSuiteApp::dunmarrow, Style::overlayOrMiniUI},
        {129, VantoSuiteCommandKind::focusToggleShield, "focusToggleShield", VantoSuiteApp::dunmarrow, Style::headlessFeature},
        {132, VantoSuiteCommandKind::focusSyncProjectRules, "focusSyncProjectRules", VantoSuiteApp::dunmarrow, Style::headlessFeature},
        {133, VantoSuiteCommandKind::taskOpenQuickCapture, "taskOpenQuickCapture", VantoSuiteApp::pondrel, Style::openUI},
        {139, VantoSuiteCommandKind::taskOpenToday, "taskOpenToday", VantoSuiteApp::pondrel, Style::openUI},
    };
    for (const auto &entry : named) {
        // Positions count from 1 and the list from 0, so position 139 is index 138.
        const VantoSuiteCommandKind kind = all.at(entry.position - 1);
        EXPECT_EQ(kind, entry.kind) << entry.raw;
        EXPECT_EQ(kind.rawValue(), QLatin1String(entry.raw));
        EXPECT_EQ(kind.owner(), entry.owner) << entry.raw;
        EXPECT_EQ(kind.executionStyle(), entry.style) << entry.raw;
    }
    // The pellory and corvath kinds are headless without a tool invocation.
    for (int position : {37, 38, 39, 40, 42, 43, 44})
        EXPECT_FALSE(invocationWithEverything(all.at(position - 1))) << position;
    // The further siblings' kinds sit at 20 to 36, 41 and 48 to 121.
    const QSet<VantoSuiteApp::Case> namedOwners{VantoSuiteApp::kilnor, VantoSuiteApp::dravon, VantoSuiteApp::sorrelin,
                                                VantoSuiteApp::pellory, VantoSuiteApp::corvath, VantoSuiteApp::thessin,
                                                VantoSuiteApp::dunmarrow, VantoSuiteApp::pondrel};
    for (int position = 1; position <= 139; ++position) {
        // These ranges hold 17 + 1 + 74 = 92 kinds, leaving 47 for the eight named siblings.
        const bool further = (position >= 20 && position <= 36) || position == 41 || (position >= 48 && position <= 121);
        // Comparing the two conditions catches both errors: a named owner inside the ranges and a
        // further one outside them.
        EXPECT_EQ(!namedOwners.contains(all.at(position - 1).owner().value()), further) << position;
    }
}

TEST(SuiteCommandKind, RawValuesAreExact)
{
    EXPECT_EQ(VantoSuiteCommandKind::fromRawValue(u"ramThawAll"_s), VantoSuiteCommandKind::ramThawAll);
    // Only the case differs from a valid value, and that is enough for an empty result.
    EXPECT_FALSE(VantoSuiteCommandKind::fromRawValue(u"ramthawall"_s));
    EXPECT_EQ(Json::encodeCompact(QJsonArray{VantoSuiteCommandKind(VantoSuiteCommandKind::ramThawAll).toJson()}),
              QByteArray(R"(["ramThawAll"])"));
    // Unlike fromRawValue(), which returns nothing for an unknown text, decoding from JSON throws.
    EXPECT_THROW(VantoSuiteCommandKind::fromJson(u"RamThawAll"_s), Json::DecodeError);
    // Each style must survive the trip to its raw text and back.
    for (const Style style : {Style::headlessFeature, Style::overlayOrMiniUI, Style::openUI})
        EXPECT_EQ(executionStyleFromRawValue(toRawValue(style)), style);
    EXPECT_EQ(toRawValue(Style::overlayOrMiniUI), u"overlayOrMiniUI"_s);
    EXPECT_FALSE(executionStyleFromRawValue(u"openui"_s));
}
