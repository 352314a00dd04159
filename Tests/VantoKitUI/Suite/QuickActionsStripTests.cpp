/*
 * Builds quick-action strips for different hosts, languages and installed siblings, then checks
 * the chips shown, their look and what a click sets off. The Home fixture comes before the strips
 * in each test, because the siblings found there decide the chips and the shared command bus lives
 * as long as it does. Texts, colours and pixels are read back from the widget tree. Clicks go
 * either through the real bus, which leaves an envelope or runs a tool, or through a ScriptedBus
 * whose answer the test sets. The FeedbackLog collects the resulting texts and must outlive the
 * strip, since its callback points back at it.
 */
#include "SuiteWidgetTesting.h"

#include "Support/OwnProcessNamespace.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/SuiteUI/VantoSuiteQuickActionsStrip.h"

#include "Platform/Formats/Json.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace SuiteWidgetTesting {

namespace {

// The chips of a strip, left to right, by object name (its command kind).
QStringList chipNames(const QWidget &strip)
{
    QStringList names;
    // The order is that of the widget tree, which matches left to right as long as the strip
    // creates its chips in display order.
    for (const VantoCapsuleTag *chip : strip.findChildren<VantoCapsuleTag *>())
        names << chip->objectName();
    return names;
}

VantoCapsuleTag *chip(const QWidget &strip, const QString &name)
{
    // Gives null when the strip has no such chip. Tests of absence rely on that; callers that
    // dereference the result need the chip to be there.
    return strip.findChild<VantoCapsuleTag *>(name);
}

// Shown at its wanted size, saved to look at.
void showAndSave(QWidget &strip, const QString &name)
{
    // A size hint of 0 by 0 would leave nothing to draw, so the strip gets at least one pixel each
    // way.
    strip.resize(strip.sizeHint().expandedTo(QSize(1, 1)));
    strip.show();
    // Lets the pending layout and show events run, so that the saved picture and later size checks
    // see the finished strip.
    QApplication::processEvents();
    saveOnGround(&strip, name);
}

} // namespace

TEST(VantoSuiteQuickActionsStrip, GroupsOfTheAvailableSiblingsButNotTheHost)
{
    Home home;
    home.install(u"Dravon"_s);
    home.install(u"Sorrelin"_s);
    home.install(u"Kilnor"_s);

    // Kilnor is installed too, but as the host it adds no chips: the expected lists hold no "ram"
    // kind. Both status arguments are absent here, so no label carries a count.
    VantoSuiteQuickActionsStrip studio(VantoSuiteApp::kilnor, std::nullopt, std::nullopt, VantoLanguage::en, false, {});
    showAndSave(studio, u"suite-strip-studio"_s);
    EXPECT_EQ(shownTexts(&studio), (QStringList{u"Suite Actions"_s, u"Kill Frozen"_s, u"Target Window"_s,
                                                u"Quick Kill HUD"_s, u"24h Usage"_s, u"Sorrelin HUD"_s, u"Thermals & Fan"_s}));
    EXPECT_EQ(chipNames(studio), (QStringList{u"killAllFrozen"_s, u"killOpenCrosshair"_s, u"killToggleQuickHUD"_s,
                                              u"killOpenAnalytics24h"_s, u"pulseToggleHUD"_s, u"pulseOpenThermalsPower"_s}));
    EXPECT_EQ(chip(studio, u"killOpenCrosshair"_s)->toolTip(), u"Activate Dravon crosshair to click-kill any frozen window"_s);
    EXPECT_EQ(chip(studio, u"pulseOpenThermalsPower"_s)->accessibleName(), u"Thermals & Fan"_s);
    EXPECT_EQ(chip(studio, u"killOpenCrosshair"_s)->color(), QColor(u"#FF6B81"_s));
    EXPECT_EQ(chip(studio, u"pulseToggleHUD"_s)->color(), QColor(u"#38E8FF"_s));
    EXPECT_EQ(chip(studio, u"killAllFrozen"_s)->color(), VantoGlassTokens::danger());
    // Without a count the chip keeps the danger colour but not the strong fill; the next test
    // shows the other side with a count of 2.
    EXPECT_NE(chip(studio, u"killAllFrozen"_s)->prominence(), VantoCapsuleTag::strong);
    EXPECT_EQ(chip(studio, u"killOpenCrosshair"_s)->font().pixelSize(), 11);
    // The studio bar lies on surface1, between its chips too.
    const QImage bar = renderAlone(&studio);
    // Two pixels from the left at half height lies before the first chip, so this reads bare
    // ground. rgb() leaves the alpha out, hence the separate check below, which allows one step of
    // rounding.
    EXPECT_EQ(bar.pixelColor(2, bar.height() / 2).rgb(), VantoGlassTokens::surface1().rgb());
    EXPECT_NEAR(bar.pixelColor(2, bar.height() / 2).alpha(), VantoGlassTokens::surface1().alpha(), 1);

    // The compact form drops the heading and the chips for 24h usage and thermals, and sets its
    // labels at 10 pixels in place of 11.
    VantoSuiteQuickActionsStrip compact(VantoSuiteApp::kilnor, std::nullopt, std::nullopt, VantoLanguage::en, true, {});
    showAndSave(compact, u"suite-strip-compact"_s);
    EXPECT_EQ(shownTexts(&compact),
              (QStringList{u"Kill Frozen"_s, u"Target Window"_s, u"Quick Kill HUD"_s, u"Sorrelin HUD"_s}));
    EXPECT_EQ(chip(compact, u"killOpenCrosshair"_s)->font().pixelSize(), 10);
    EXPECT_EQ(renderAlone(&compact).pixelColor(0, compact.height() / 2).alpha(), 0) << "no ground of its own";
    EXPECT_LT(compact.sizeHint().width(), studio.sizeHint().width());

    // Narrower than its chips it scrolls, without bars, and asks for no more height.
    studio.resize(300, studio.sizeHint().height());
    // The scroll area works out its range while handling the resize, so the events must run before
    // the scroll bar is read.
    QApplication::processEvents();
    // A minimum width of 0 lets a surrounding layout squeeze the strip below the width of its
    // chips.
    EXPECT_EQ(studio.minimumSizeHint().width(), 0);
    EXPECT_FALSE(studio.findChild<QScrollArea *>()->horizontalScrollBar()->isVisible());
    // A maximum above 0 means the chips are wider than the viewport and can be scrolled, although
    // the bar itself stays hidden.
    EXPECT_EQ(studio.findChild<QScrollArea *>()->horizontalScrollBar()->maximum() > 0, true);
}

TEST(VantoSuiteQuickActionsStrip, CountsOfFrozenAndProblematicProcesses)
{
    Home home;
    home.install(u"Kilnor"_s);
    home.install(u"Dravon"_s);
    VantoVirtualMemorySummary summary;
    // The two counts differ, 3 here and 2 below, so a label that took the wrong one would show up.
    summary.frozenAppCount = 3;
    DravonLiveStatus kill;
    kill.problematicCount = 2;

    // Both statuses are present here but hold zero counts: the thaw chip goes away, while the kill
    // chip stays with its plain label.
    VantoSuiteQuickActionsStrip plain(VantoSuiteApp::thessin, VantoVirtualMemorySummary{}, DravonLiveStatus{},
                                      VantoLanguage::en, false, {});
    EXPECT_FALSE(chip(plain, u"ramThawAll"_s)) << "nothing frozen";
    EXPECT_EQ(chip(plain, u"killAllFrozen"_s)->text(), u"Kill Frozen"_s);

    VantoSuiteQuickActionsStrip counted(VantoSuiteApp::thessin, summary, kill, VantoLanguage::en, false, {});
    showAndSave(counted, u"suite-strip-counts"_s);
    EXPECT_EQ(chipNames(counted), (QStringList{u"ramSmartOffload"_s, u"ramThawAll"_s, u"ramOpenDiskLab"_s,
                                               u"killAllFrozen"_s, u"killOpenCrosshair"_s, u"killToggleQuickHUD"_s,
                                               u"killOpenAnalytics24h"_s}));
    EXPECT_EQ(chip(counted, u"ramThawAll"_s)->text(), u"Thaw Apps (3)"_s);
    EXPECT_EQ(chip(counted, u"ramThawAll"_s)->color(), VantoGlassTokens::warning());
    EXPECT_EQ(chip(counted, u"ramSmartOffload"_s)->color(), QColor(u"#A98BFF"_s));
    VantoCapsuleTag *kilFrozen = chip(counted, u"killAllFrozen"_s);
    EXPECT_EQ(kilFrozen->text(), u"Kill Frozen (2)"_s);
    // A count above zero also lifts the chip to the strong fill, which the pixel checks below rely
    // on.
    EXPECT_EQ(kilFrozen->prominence(), VantoCapsuleTag::strong);
    // White label on the stronger fill: the brightest pixel is white, the ground danger at 0.30.
    const QImage image = renderAlone(kilFrozen);
    bool white = false;
    // Both loops test the flag, so the scan ends at the first pure white pixel, wherever the font
    // happens to place it.
    for (int x = 0; x < image.width() && !white; ++x)
        for (int y = 0; y < image.height() && !white; ++y)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white);
    // Two pixels from the top is above the label, so the middle column shows the fill alone.
    EXPECT_NEAR(image.pixelColor(image.width() / 2, 2).alphaF(), 0.30, 0.02);

    // Same counts as before, so the language is the one thing that changes the labels.
    VantoSuiteQuickActionsStrip turkish(VantoSuiteApp::thessin, summary, kill, VantoLanguage::tr, false, {});
    showAndSave(turkish, u"suite-strip-turkish"_s);
    EXPECT_EQ(chip(turkish, u"ramThawAll"_s)->text(), u"Donukları Uyandır (3)"_s);
    EXPECT_EQ(chip(turkish, u"killAllFrozen"_s)->text(), u"Donmuşları Öldür (2)"_s);
    EXPECT_TRUE(shownTexts(&turkish).contains(u"Suite Hızlı İşlemler"_s));
}

TEST(VantoSuiteQuickActionsStrip, NothingToShowTakesNoRoom)
{
    Home home;
    home.install(u"Dravon"_s);
    // Two ways to end up with no chips. The first round removes the Dravon bundle, so Thessin has
    // no sibling; the second puts it back and makes Dravon the host, which does not offer its own
    // actions. The order matters, as the second round undoes the first.
    for (const VantoSuiteApp host : {VantoSuiteApp(VantoSuiteApp::thessin), VantoSuiteApp(VantoSuiteApp::dravon)}) {
        if (host == VantoSuiteApp::thessin)
            QDir(home.applications() + u"/Dravon.app"_s).removeRecursively();
        else
            home.install(u"Dravon"_s);
        VantoSuiteQuickActionsStrip strip(host, std::nullopt, std::nullopt, VantoLanguage::en, false, {});
        EXPECT_TRUE(strip.isEmpty()) << host.rawValue().toStdString();
        EXPECT_EQ(strip.sizeHint(), QSize(0, 0));
        // No child at all, so the heading is not built either.
        EXPECT_TRUE(strip.findChildren<QWidget *>().isEmpty());
    }
}

// The envelope chips write the sibling's envelope and say so; a sibling that is neither
// running nor installed (found only by its tool) gets the "not installed" text.
TEST(VantoSuiteQuickActionsStrip, EnvelopeChipsReportWhatTheBusDid)
{
    if (!OwnProcessNamespace::enter())
        return;    // which siblings run must not depend on other tests
    Home home;
    FeedbackLog feedback;
    const QString bundle = home.install(u"Dravon"_s);
    {
        // The inner block holds the started sibling for the first click and lets go of it before
        // its bundle is removed below.
        const auto dravon = SuiteTesting::start(bundle, u"Dravon"_s);
        VantoSuiteQuickActionsStrip strip(VantoSuiteApp::thessin, std::nullopt, std::nullopt, VantoLanguage::en, false,
                                          feedback.callback());
        QTest::mouseClick(chip(strip, u"killOpenCrosshair"_s), Qt::LeftButton);
        // Read straight after the click without waiting, so this chip has to report before the
        // click returns.
        EXPECT_EQ(feedback.texts, QStringList{u"Dravon window targeter activated"_s});
        const QJsonObject envelope = Json::parse(SuiteTesting::readAll(home.envelope(VantoSuiteApp::dravon))).toObject();
        EXPECT_EQ(envelope.value(u"kind"_s), u"killOpenCrosshair"_s);
        EXPECT_EQ(envelope.value(u"sourceApp"_s), u"Thessin"_s);
        EXPECT_EQ(envelope.value(u"targetApp"_s), u"Dravon"_s);
    }
    // With the bundle gone and a tool in its place, Dravon still earns its chips but can be
    // neither reached nor opened.
    QDir(bundle).removeRecursively();
    home.tool(u"Dravon"_s, "exit 0\n");
    VantoSuiteQuickActionsStrip strip(VantoSuiteApp::thessin, std::nullopt, std::nullopt, VantoLanguage::en, false,
                                      feedback.callback());
    // An ASSERT, because the click below needs a real widget.
    ASSERT_TRUE(chip(strip, u"killToggleQuickHUD"_s)) << "shown for its tool";
    QTest::mouseClick(chip(strip, u"killToggleQuickHUD"_s), Qt::LeftButton);
    // The log still holds the text of the first click, so the new one is at index 1. value() gives
    // an empty string, not a crash, if it did not come.
    EXPECT_EQ(feedback.texts.value(1), u"Dravon is not installed"_s);
}

// The background chips hand on the tool's summary, else their own text; the text arrives on
// the main thread, also when the strip is gone by then.
TEST(VantoSuiteQuickActionsStrip, BackgroundChipsHandTheSummaryOn)
{
    Home home;
    // The script writes its arguments, one to a line, into a file beside itself and prints the
    // JSON whose summary the chip should hand on.
    const QString tool = home.tool(u"Kilnor"_s, "printf '%s\\n' \"$@\" > \"$0.args\"\necho '{\"summary\":\"Freed 1.2 GB\"}'\n");
    FeedbackLog feedback;
    {
        VantoSuiteQuickActionsStrip strip(VantoSuiteApp::thessin, std::nullopt, std::nullopt, VantoLanguage::en, false,
                                          feedback.callback());
        QTest::mouseClick(chip(strip, u"ramSmartOffload"_s), Qt::LeftButton);
        // The tool runs in the background, so the text is not there right after the click; waiting
        // turns the event loop that delivers it.
        ASSERT_TRUE(feedback.waitFor(1));
    }
    EXPECT_EQ(feedback.texts, QStringList{u"Freed 1.2 GB"_s});
    EXPECT_TRUE(feedback.onMainThread);
    EXPECT_EQ(SuiteTesting::readAll(tool + u".args"_s), QByteArray("offload\n--mode\ngentle\n--json\n"));

    // An empty summary calls for the strip's own text, chosen by success and language. The last
    // row fails with a summary, which must come through word for word.
    const struct {
        bool succeeded;
        QString summary;
        VantoLanguage language;
        QString expected;
    } cases[] = {
        {true, {}, VantoLanguage::en, u"Sent Smart RAM Offload to Kilnor"_s},
        {true, {}, VantoLanguage::tr, u"Kilnor Akıllı RAM Açma tetiklendi"_s},
        {false, {}, VantoLanguage::en, u"Kilnor CLI is unavailable"_s},
        {false, {}, VantoLanguage::tr, u"Kilnor CLI bulunamadı"_s},
        {false, u"Kilnor CLI is unavailable and Kilnor is not running."_s, VantoLanguage::en,
         u"Kilnor CLI is unavailable and Kilnor is not running."_s},
    };
    for (const auto &c : cases) {
        const auto bus = scriptedBus({c.succeeded, 0, {}, {}, VantoSuiteCommandTransport::unavailable(), c.summary});
        // Must come before the click: otherwise the command could finish while the strip still
        // exists, and the case would not test what it is for.
        bus->holdCommands();
        FeedbackLog later;
        auto strip = std::make_unique<VantoSuiteQuickActionsStrip>(VantoSuiteApp::thessin, std::nullopt, std::nullopt,
                                                                   c.language, false, later.callback());
        QTest::mouseClick(chip(*strip, u"ramSmartOffload"_s), Qt::LeftButton);
        strip.reset();    // gone before the command ends
        // The semaphore keeps the permit, so it does not matter whether the command has already
        // reached the gate or gets there later.
        bus->release();
        ASSERT_TRUE(later.waitFor(1));
        EXPECT_EQ(later.texts, QStringList{c.expected});
        // One call per click, from host to sibling, with a timeout of 45 seconds. The bus is new
        // in each round, so earlier calls cannot mix in.
        EXPECT_EQ(bus->calls(), (QList<ScriptedBus::Call>{{u"ramSmartOffload"_s, u"Thessin"_s, u"Kilnor"_s, 45}}));
    }

    // Without a callback the command still runs.
    const auto bus = scriptedBus({true, 0, {}, {}, VantoSuiteCommandTransport::unavailable(), {}});
    VantoSuiteQuickActionsStrip silent(VantoSuiteApp::thessin, std::nullopt, DravonLiveStatus{}, VantoLanguage::en, false, {});
    QTest::mouseClick(chip(silent, u"ramSmartOffload"_s), Qt::LeftButton);
    // The call is made off the main thread, so the test polls for it.
    EXPECT_TRUE(eventually([&] { return bus->calls().size() == 1; }));
}

} // namespace SuiteWidgetTesting
