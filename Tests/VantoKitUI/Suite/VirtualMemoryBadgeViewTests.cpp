/*
 * Checks the two views of the virtual memory figures, a header pill and a gauge card, from
 * hand-made summaries, so the machine's real memory plays no part. A summary goes in, and titles,
 * colours, bar widths and positions are read back by object name. Card tests make a Home first,
 * because the tool and bundle found there decide which action buttons exist. Geometry is read
 * after layOut has settled the card. Button clicks go through the shared command bus, which is
 * swapped for a ScriptedBus where the test has to set the answer, and come back through a
 * FeedbackLog.
 */
#include "SuiteWidgetTesting.h"

#include "Support/OwnProcessNamespace.h"

#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Formatting/VantoByteFormatter.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/SuiteUI/VantoSuiteProgressTrack.h"
#include "VantoKit/SuiteUI/VantoVirtualMemoryBadgeView.h"

#include "Platform/Formats/Json.h"

#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
namespace SuiteWidgetTesting {

namespace {

// Passed to the cards as their accent; the physical memory bar must begin its fill with it.
const QColor kAccent(u"#5B8CFF"_s);

// Sets the pressure alone. The other fields keep their defaults, which the card without a tool is
// expected to show as zero or off.
VantoVirtualMemorySummary summaryWith(const QString &pressure = u"normal"_s)
{
    VantoVirtualMemorySummary summary;
    summary.pressureLevel = pressure;
    return summary;
}

// The card at a width, laid out and saved.
void layOut(QWidget &card, int width, const QString &name)
{
    // The height is asked for twice. The first value is taken before the card is shown; showing it
    // and running its events can change what its children need, so the second pass fixes the final
    // height.
    card.resize(width, card.heightForWidth(width));
    card.show();
    QApplication::processEvents();
    card.resize(width, card.heightForWidth(width));
    QApplication::processEvents();
    saveOnGround(&card, name);
}

// A stat pill's three lines, as shown (an absent detail is left out).
QStringList pillTexts(const QWidget &card, const QString &pill)
{
    // The pill must exist, since its pointer is used unchecked. Hidden labels are skipped by
    // shownTexts, so the length of the list tells whether a detail is there.
    return shownTexts(card.findChild<QWidget *>(pill));
}

QColor valueColor(const QWidget &card, const QString &pill)
{
    // Looks inside the pill, as several parts of the card have a child named "value". Both lookups
    // must succeed.
    return card.findChild<QWidget *>(pill)->findChild<VantoElidedLabel *>(u"value"_s)->color();
}

} // namespace

TEST(VantoVirtualMemoryHeaderPill, TitleSymbolAndColourFromTheSummary)
{
    // Has a mounted disk and warning pressure at once, to show which of them picks the colour.
    VantoVirtualMemorySummary ramDisk = summaryWith(u"warning"_s);
    ramDisk.mountedRAMDiskCount = 1;
    ramDisk.ramDiskTotalBytes = 2'000'000'000;
    VantoVirtualMemoryHeaderPill pill(ramDisk, VantoLanguage::en, [] {});
    pill.resize(pill.sizeHint());
    saveOnGround(&pill, u"vm-pill-ramdisk"_s);
    EXPECT_EQ(pill.title(), u"VM: RAMDisk 2.00 GB"_s);
    EXPECT_EQ(pill.symbolName(), u"externaldrive.badge.timemachine"_s);
    EXPECT_EQ(pill.color(), QColor(u"#A98BFF"_s)) << "an active disk beats a warning";
    EXPECT_EQ(pill.toolTip(), u"Virtual Memory active — click to open Kilnor"_s);
    EXPECT_EQ(pill.font().pixelSize(), 11);
    // The capsule's ground is the colour at 20 %.
    EXPECT_NEAR(renderAlone(&pill).pixelColor(pill.width() / 2, 2).alphaF(), 0.20, 0.02);

    // 1'073'741'824 bytes read as "1.07 GB" and not "1.00", because the formatter counts
    // 1'000'000'000 bytes to the gigabyte.
    VantoVirtualMemorySummary swapOnly = summaryWith();
    swapOnly.swapUsedBytes = 1'073'741'824;
    // Critical pressure together with a pool: the title and symbol still follow the pool, but the
    // colour is danger. A warning, by contrast, gave way to the mounted disk above.
    VantoVirtualMemorySummary pool = summaryWith(u"critical"_s);
    pool.activeDiskPoolCount = 1;
    pool.diskPoolVirtualBytes = 64'000'000'000;
    const struct {
        const char *what;
        VantoVirtualMemorySummary summary;
        VantoLanguage language;
        QString title;
        QString symbol;
        QColor color;
    } cases[] = {
        {"nothing", summaryWith(), VantoLanguage::en, u"VM ON"_s, u"memorychip"_s, QColor(u"#38E8FF"_s)},
        {"nothing, Turkish", summaryWith(), VantoLanguage::tr, u"Sanal Bellek ON"_s, u"memorychip"_s, QColor(u"#38E8FF"_s)},
        {"swap alone", swapOnly, VantoLanguage::en, u"VM: Swap 1.07 GB"_s, u"memorychip"_s, QColor(u"#38E8FF"_s)},
        {"warning", summaryWith(u"warning"_s), VantoLanguage::en, u"VM ON"_s, u"memorychip"_s, VantoGlassTokens::warning()},
        {"critical with a pool", pool, VantoLanguage::en, u"VM: Pool 64.00 GB"_s, u"externaldrive.badge.timemachine"_s,
         VantoGlassTokens::danger()},
    };
    // Title, symbol and colour are checked apart, because they are chosen apart: the warning row
    // differs from the "nothing" row in colour alone.
    for (const auto &c : cases) {
        VantoVirtualMemoryHeaderPill shown(c.summary, c.language, [] {});
        EXPECT_EQ(shown.title(), c.title) << c.what;
        EXPECT_EQ(shown.symbolName(), c.symbol) << c.what;
        EXPECT_EQ(shown.color(), c.color) << c.what;
        shown.resize(shown.sizeHint());
        // Turns the case name into a file name: "nothing, Turkish" is saved as
        // "vm-pill-nothing-Turkish".
        saveOnGround(&shown, u"vm-pill-"_s + QString::fromLatin1(c.what).replace(u' ', u'-').remove(u','));
    }
}

// A click with onTap calls it and nothing else; without, the memory tool is started.
TEST(VantoVirtualMemoryHeaderPill, AClickOpensTheMemoryTool)
{
    if (!OwnProcessNamespace::enter())
        return;    // which siblings run must not depend on other tests
    Home home;
    home.environment.set(FixtureApps::exitStatusVariable, "0");    // record the start, then end
    const QString bundle = home.install(u"Kilnor"_s);
    const QString records = FixtureApps::defaultRecordFolder(bundle);
    int taps = 0;
    // The callback counts into a local by reference, so the counter is declared before the pill
    // and outlives it.
    VantoVirtualMemoryHeaderPill tapped(summaryWith(), VantoLanguage::en, [&] { ++taps; });
    tapped.resize(tapped.sizeHint());
    QTest::mouseClick(&tapped, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // A missing folder and an empty one both mean that nothing was started.
    EXPECT_FALSE(QDir(records).exists() && !QDir(records).isEmpty()) << "not started";

    // Empty braces mean no callback, unlike the empty lambda used in the test above, so this click
    // takes the path that starts the tool.
    VantoVirtualMemoryHeaderPill opening(summaryWith(), VantoLanguage::en, {});
    opening.resize(opening.sizeHint());
    QTest::mouseClick(&opening, Qt::LeftButton);
    // The launch is recorded by another process, so the record has to be waited for.
    EXPECT_EQ(FixtureApps::waitForLaunches(records).size(), 1);
}

TEST(VantoVirtualMemoryGaugeCard, AllZeroWithoutTheMemoryTool)
{
    // Nothing is installed in this home, neither tool nor bundle, which is why the card below has
    // no action buttons.
    Home home;
    VantoVirtualMemoryGaugeCard card(summaryWith(), VantoLanguage::en, kAccent, VantoSuiteApp::thessin, {});
    layOut(card, 620, u"vm-card-zero"_s);
    // The order is header, two gauges, then four pills, each with title and value but no detail. A
    // total of zero gives "0%" and must not lead to a division by zero.
    EXPECT_EQ(shownTexts(&card), (QStringList{u"Virtual Memory & Kilnor Pools"_s, u"STANDBY"_s, u"Physical RAM"_s,
                                              u"0 B / 0 B (0%)"_s, u"Virtual RAM Area (Swap + Kilnor)"_s, u"0 B (Standby)"_s,
                                              u"Swap"_s, u"0 B / 0 B"_s, u"mmap Disk Pools"_s, u"Off"_s,
                                              u"Sparse Virtual Disk"_s, u"Off"_s, u"RAM-Disk / Frozen"_s, u"0 frozen"_s}));
    EXPECT_FALSE(card.findChild<QWidget *>(u"actions"_s)) << "neither tool nor bundle";
    // The status colour follows the pressure level: normal gives success here, critical gives
    // danger on the second card.
    EXPECT_EQ(VantoVirtualMemoryGaugeCard::statusColor(summaryWith()), VantoGlassTokens::success());
    EXPECT_EQ(card.findChild<VantoCapsuleTag *>(u"stateBadge"_s)->color(), VantoGlassTokens::success());
    // With nothing used the fill must be exactly 0 wide, not a thin remainder.
    for (const QString &gauge : {u"physicalGauge"_s, u"virtualGauge"_s})
        EXPECT_EQ(card.findChild<QWidget *>(gauge)->findChild<VantoSuiteProgressTrack *>()->fillWidth(), 0) << gauge.toStdString();
    EXPECT_EQ(valueColor(card, u"swapPill"_s), VantoGlassTokens::textSecondary());
    EXPECT_EQ(valueColor(card, u"poolPill"_s), VantoGlassTokens::textMuted());
    EXPECT_EQ(valueColor(card, u"ramDiskPill"_s), VantoGlassTokens::textMuted());
    // Two gauge columns of 256 fit in 620 less the padding; four pill columns of 155 do not.
    const QWidget *physical = card.findChild<QWidget *>(u"physicalGauge"_s);
    // The same y means that both gauges share a row: two columns of 256 take 512 of the 620.
    EXPECT_EQ(physical->y(), card.findChild<QWidget *>(u"virtualGauge"_s)->y());
    // Four columns of 155 already make 620 before padding and gaps are counted, so the last pill
    // has to wrap to another row.
    EXPECT_NE(card.findChild<QWidget *>(u"swapPill"_s)->y(), card.findChild<QWidget *>(u"ramDiskPill"_s)->y());

    // The badge's text and colour are independent: with no memory in use it reads standby in
    // Turkish, yet critical pressure paints it in danger.
    VantoVirtualMemoryGaugeCard critical(summaryWith(u"critical"_s), VantoLanguage::tr, kAccent, VantoSuiteApp::thessin, {});
    layOut(critical, 620, u"vm-card-critical-tr"_s);
    EXPECT_EQ(critical.findChild<VantoCapsuleTag *>(u"stateBadge"_s)->text(), u"HAZIR"_s);
    EXPECT_EQ(critical.findChild<VantoCapsuleTag *>(u"stateBadge"_s)->color(), VantoGlassTokens::danger());
    EXPECT_TRUE(shownTexts(&critical).contains(u"0 B (Boşta)"_s));
    EXPECT_TRUE(shownTexts(&critical).contains(u"0 donuk"_s));
}

TEST(VantoVirtualMemoryGaugeCard, FiguresBadgesAndPills)
{
    Home home;
    // Fills in swap, pool, RAM disk and frozen apps together, so the sums and the choices between
    // them can be checked on one card.
    VantoVirtualMemorySummary summary = summaryWith(u"warning"_s);
    summary.physicalTotalBytes = 17'179'869'184;
    summary.physicalUsedBytes = 8'200'000'000;
    summary.isKilnorRunning = true;
    summary.activeDiskPoolCount = 1;
    summary.diskPoolVirtualBytes = 64'000'000'000;
    summary.diskPoolActualDiskBytes = 1'000'000'000;
    summary.diskPoolNames = {u"Scratch"_s};
    summary.swapFileCount = 3;
    summary.swapTotalBytes = 4'000'000'000;
    summary.swapUsedBytes = 1'000'000'000;
    summary.mountedRAMDiskCount = 1;
    summary.ramDiskTotalBytes = 2'000'000'000;
    summary.frozenAppCount = 2;
    summary.reclaimedFromFrozenBytes = 500'000'000;
    VantoVirtualMemoryGaugeCard card(summary, VantoLanguage::en, kAccent, VantoSuiteApp::thessin, {});
    layOut(card, 620, u"vm-card-active"_s);

    const auto badge = [&](const QString &name) { return card.findChild<VantoCapsuleTag *>(name); };
    EXPECT_EQ(badge(u"stateBadge"_s)->text(), u"ACTIVE"_s);
    EXPECT_EQ(badge(u"stateBadge"_s)->color(), QColor(u"#A98BFF"_s));
    EXPECT_EQ(badge(u"kilnorLiveBadge"_s)->text(), u"Kilnor Live"_s);
    EXPECT_EQ(badge(u"capacityBadge"_s)->text(), u"Effective: 87.18 GB"_s);    // 17.18 + 2 + 64 + 4
    // 8.20 of 17.18 is 47.7 %, rounded to 48. The total of 17'179'869'184 bytes is 16 times 2^30
    // and reads as 17.18 in decimal gigabytes.
    EXPECT_EQ(textOf(card.findChild<QWidget *>(u"physicalGauge"_s), u"value"_s), u"8.20 GB / 17.18 GB (48%)"_s);
    // The total is 4 of swap, 64 of pool and 2 of RAM disk, making 70. The used part matches 1 of
    // swap, 1 of pool on disk and the 2 of the RAM disk. 4 of 70 is 5.7 %, shown as 6.
    EXPECT_EQ(textOf(card.findChild<QWidget *>(u"virtualGauge"_s), u"value"_s), u"4.00 GB / 70.00 GB (6%)"_s);
    // The title carries the number of swap files, and 1 of 4 GB gives the 25 %.
    EXPECT_EQ(pillTexts(card, u"swapPill"_s), (QStringList{u"Swap (3)"_s, u"1.00 GB / 4.00 GB"_s, u"25% • Plain"_s}));
    // The same colour as #38E8FF, which the header pill uses when nothing special is going on.
    EXPECT_EQ(valueColor(card, u"swapPill"_s), QColor(56, 232, 255));
    EXPECT_EQ(pillTexts(card, u"poolPill"_s), (QStringList{u"mmap Disk Pools"_s, u"1.00 GB / 64.00 GB"_s, u"Scratch"_s}));
    EXPECT_EQ(valueColor(card, u"poolPill"_s), QColor(169, 139, 255));
    // With a RAM disk mounted, its size takes the value line and the memory won back from frozen
    // apps the detail; the number of frozen apps is not shown.
    EXPECT_EQ(pillTexts(card, u"ramDiskPill"_s), (QStringList{u"RAM-Disk / Frozen"_s, u"2.00 GB"_s, u"↓ 500.0 MB"_s}));
    EXPECT_EQ(valueColor(card, u"ramDiskPill"_s), VantoGlassTokens::warning());
    const auto *physicalBar = card.findChild<QWidget *>(u"physicalGauge"_s)->findChild<VantoSuiteProgressTrack *>();
    EXPECT_EQ(physicalBar->look().fillStart, kAccent);

    // Frozen apps without a RAM disk: the count now becomes the value, and as nothing was
    // reclaimed there is no detail line.
    VantoVirtualMemorySummary frozen = summaryWith();
    frozen.frozenAppCount = 2;
    frozen.mountedSparseDiskCount = 1;
    frozen.sparseDiskVirtualBytes = 500'000'000'000;
    frozen.sparseDiskActualBytes = 120'000'000'000;
    // The second name is far too long for a pill, to check that it does not push the card past its
    // 360 pixels.
    frozen.sparseDiskNames = {u"Work"_s, u"An Extraordinarily Long Sparse Bundle Name That Cannot Fit"_s};
    VantoVirtualMemoryGaugeCard turkish(frozen, VantoLanguage::tr, kAccent, VantoSuiteApp::thessin, {});
    layOut(turkish, 360, u"vm-card-frozen-tr"_s);
    EXPECT_EQ(pillTexts(turkish, u"ramDiskPill"_s), (QStringList{u"RAM-Disk / Donuk"_s, u"2 donuk"_s}));
    EXPECT_EQ(valueColor(turkish, u"ramDiskPill"_s), VantoGlassTokens::warning());
    EXPECT_EQ(pillTexts(turkish, u"sparsePill"_s).value(1), u"120.00 GB / 500.00 GB"_s);
    EXPECT_EQ(valueColor(turkish, u"sparsePill"_s), QColor(u"#47E6C1"_s));
    EXPECT_LE(turkish.width(), 360);
}

TEST(VantoVirtualMemoryGaugeCard, ActionsFollowTheMemoryToolsToolAndBundle)
{
    Home home;
    VantoVirtualMemorySummary summary = summaryWith();
    summary.frozenAppCount = 2;
    home.tool(u"Kilnor"_s, "exit 0\n");
    // Built and checked before the bundle is installed below, so this card can have found nothing
    // but the tool.
    VantoVirtualMemoryGaugeCard toolOnly(summary, VantoLanguage::en, kAccent, VantoSuiteApp::thessin, {});
    layOut(toolOnly, 620, u"vm-card-tool-only"_s);
    EXPECT_EQ(shownTexts(toolOnly.findChild<QWidget *>(u"actions"_s)), (QStringList{u"Smart Offload"_s, u"Thaw (2)"_s}));
    EXPECT_FALSE(toolOnly.findChild<QWidget *>(u"diskLab"_s)) << "no bundle, no disk lab";
    // Of the two buttons the offload is the highlighted one; the thaw button stays plain even with
    // frozen apps waiting.
    EXPECT_TRUE(toolOnly.findChild<VantoGlassButtonStyle *>(u"smartOffload"_s)->isActive());
    EXPECT_FALSE(toolOnly.findChild<VantoGlassButtonStyle *>(u"thaw"_s)->isActive());
    EXPECT_TRUE(toolOnly.headerIsRow());

    home.install(u"Kilnor"_s);
    // A new card is made after the install, so its buttons reflect both the tool and the bundle.
    VantoVirtualMemoryGaugeCard both(summary, VantoLanguage::en, kAccent, VantoSuiteApp::thessin, {});
    layOut(both, 620, u"vm-card-row"_s);
    EXPECT_TRUE(both.findChild<QWidget *>(u"diskLab"_s));
    EXPECT_TRUE(both.headerIsRow());
    const QWidget *actions = both.findChild<QWidget *>(u"actions"_s);
    const QWidget *badges = both.findChild<QWidget *>(u"badges"_s);
    // In row form the actions begin to the right of where the badges end.
    EXPECT_GT(actions->x(), badges->x() + badges->width());

    VantoVirtualMemoryGaugeCard narrow(summary, VantoLanguage::en, kAccent, VantoSuiteApp::thessin, {});
    // The same summary at 340 pixels no longer has room for badges and actions side by side, so
    // the header turns into a column.
    layOut(narrow, 340, u"vm-card-column"_s);
    EXPECT_FALSE(narrow.headerIsRow());
    const QWidget *below = narrow.findChild<QWidget *>(u"actions"_s);
    const QWidget *above = narrow.findChild<QWidget *>(u"badges"_s);
    // In column form the actions start at least 8 pixels below the badges, and the next check
    // holds them to the same left edge.
    EXPECT_GE(below->y(), above->y() + above->height() + 8);
    EXPECT_EQ(below->x(), above->x());
}

// Offload and thaw report the summary, or their own text for a success without one; a failure
// passes its summary on as it is, empty too. The disk lab leaves an envelope.
TEST(VantoVirtualMemoryGaugeCard, CommandsReportThroughTheCallback)
{
    // The home is Turkish while several cases expect English, so the reported text has to follow
    // the card's own language argument and not the environment.
    Home home("tr");
    home.install(u"Kilnor"_s);
    VantoVirtualMemorySummary summary = summaryWith();
    summary.frozenAppCount = 1;
    // The button column holds object names. A failed thaw with an empty summary expects an empty
    // text, whereas the strip's offload chip puts its own words in such a place.
    const struct {
        const char *button;
        bool succeeded;
        QString summary;
        VantoLanguage language;
        QString expected;
        QString kind;
    } cases[] = {
        {"smartOffload", true, {}, VantoLanguage::tr, u"Kilnor Akıllı RAM Açma tamamlandı"_s, u"ramSmartOffload"_s},
        {"smartOffload", true, {}, VantoLanguage::en, u"Completed Kilnor Smart RAM Offload"_s, u"ramSmartOffload"_s},
        {"smartOffload", true, u"Freed 2 GB"_s, VantoLanguage::en, u"Freed 2 GB"_s, u"ramSmartOffload"_s},
        {"thaw", true, {}, VantoLanguage::en, u"Thawed all frozen apps via Kilnor CLI"_s, u"ramThawAll"_s},
        {"thaw", false, {}, VantoLanguage::en, QString(), u"ramThawAll"_s},
        {"thaw", false, u"Kilnor is not installed."_s, VantoLanguage::en, u"Kilnor is not installed."_s, u"ramThawAll"_s},
    };
    for (const auto &c : cases) {
        // Names the button in the output when a check in this round fails.
        SCOPED_TRACE(c.button);
        const auto bus = scriptedBus({c.succeeded, 0, {}, {}, VantoSuiteCommandTransport::unavailable(), c.summary});
        // The gate is closed before the click, so the command is still under way when the card is
        // destroyed. The card's callback must then work without the card.
        bus->holdCommands();
        FeedbackLog feedback;
        auto card = std::make_unique<VantoVirtualMemoryGaugeCard>(summary, c.language, kAccent, VantoSuiteApp::pondrel,
                                                                  feedback.callback());
        QTest::mouseClick(card->findChild<QAbstractButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
        card.reset();    // gone before the command ends
        bus->release();
        // Counts texts received, not their content, so the empty text of the failed thaw satisfies
        // it too.
        ASSERT_TRUE(feedback.waitFor(1));
        EXPECT_EQ(feedback.texts, QStringList{c.expected});
        EXPECT_TRUE(feedback.onMainThread);
        // The sender is the card's host and the receiver Kilnor; a bus made anew for each case
        // leaves exactly one call to compare.
        EXPECT_EQ(bus->calls(), (QList<ScriptedBus::Call>{{c.kind, u"Pondrel"_s, u"Kilnor"_s, 45}}));
    }

    // Puts a real bus back, because the scripted one just records calls and would leave no
    // envelope to read.
    VantoSuiteCommandBus::setShared(std::make_shared<VantoSuiteCommandBus>());
    home.environment.set(FixtureApps::exitStatusVariable, "0");    // the started tool records its start and ends
    FeedbackLog feedback;
    VantoVirtualMemoryGaugeCard card(summary, VantoLanguage::en, kAccent, VantoSuiteApp::pondrel, feedback.callback());
    QTest::mouseClick(card.findChild<QAbstractButton *>(u"diskLab"_s), Qt::LeftButton);
    // Read directly after the click, so the envelope must be on disk by the time the click
    // returns.
    const QJsonObject envelope = Json::parse(SuiteTesting::readAll(home.envelope(VantoSuiteApp::kilnor))).toObject();
    EXPECT_EQ(envelope.value(u"kind"_s), u"ramOpenDiskLab"_s);
    EXPECT_EQ(envelope.value(u"sourceApp"_s), u"Pondrel"_s);
    // Gives a text that might be queued the chance to arrive; without this the empty log would
    // prove little.
    QApplication::processEvents();
    EXPECT_TRUE(feedback.texts.isEmpty()) << "the disk lab reports nothing";
}

// Corrupt figures: sums near the 64-bit limit and negative counts draw without overflow.
TEST(VantoVirtualMemoryGaugeCard, CorruptFiguresDrawWithinTheCard)
{
    Home home;
    VantoVirtualMemorySummary summary = summaryWith(u"critical"_s);
    // Two values of this size cannot be added in 64 signed bits, and the card has to sum swap and
    // pool for its gauges.
    const qint64 huge = std::numeric_limits<qint64>::max() - 5;
    summary.physicalTotalBytes = huge;
    summary.physicalUsedBytes = -40;
    summary.swapTotalBytes = huge;
    summary.swapUsedBytes = huge;
    summary.activeDiskPoolCount = 1;
    summary.diskPoolVirtualBytes = huge;
    // Negative figures sit beside the huge ones, so both ends of the range are tried on one card.
    summary.diskPoolActualDiskBytes = -1;
    summary.frozenAppCount = -3;
    VantoVirtualMemoryGaugeCard card(summary, VantoLanguage::en, kAccent, VantoSuiteApp::thessin, {});
    layOut(card, 420, u"vm-card-corrupt"_s);
    // A used amount of -40 is shown as "0 B" and 0 %. The total goes through the formatter here
    // too, which spares the test a literal for so large a number.
    EXPECT_EQ(textOf(card.findChild<QWidget *>(u"physicalGauge"_s), u"value"_s), u"0 B / "_s + VantoByteFormatter::format(huge) + u" (0%)"_s);
    // Used swap equals its huge total, yet no fill may reach beyond its own track.
    for (const VantoSuiteProgressTrack *bar : card.findChildren<VantoSuiteProgressTrack *>())
        EXPECT_LE(bar->fillWidth(), bar->width());
    EXPECT_LE(card.width(), 420);
}

} // namespace SuiteWidgetTesting
