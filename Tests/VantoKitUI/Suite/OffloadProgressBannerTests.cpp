/*
 * Checks the banner that shows how far an offload has come, by building it from prepared progress
 * records and finding its parts by object name. running() and completed() supply the records, and
 * Hosted puts a banner into a window of given width, lets the layout finish and saves a picture.
 * The assertions then read texts, symbols, colours and sizes. The tests go from the running banner
 * over the finished and stopped ones to the compact form, and end with extreme numbers and empty
 * texts.
 */
#include "SuiteWidgetTesting.h"

#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/SuiteUI/VantoOffloadProgressBanner.h"
#include "VantoKit/SuiteUI/VantoSuiteProgressTrack.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
namespace SuiteWidgetTesting {

namespace {

// Steps are out of 4 and both languages are filled in, so a test sees which one the banner picked.
// The pressure is a plain string that affects the accent colour.
KilnorOffloadLiveProgress running(qint64 step, double fraction, const QString &pressure = u"normal"_s)
{
    return KilnorOffloadLiveProgress::make(QDateTime::currentDateTimeUtc(), true, false, step, 4, fraction,
                                           u"Freezing idle apps"_s, u"Pasifler donduruluyor"_s,
                                           u"Safari, Mail and 3 more"_s, u"Safari, Mail ve 3 tane daha"_s,
                                           1'500'000'000, 4'000'000'000, {u"Safari"_s}, pressure);
}

// Starts from the last step at a fraction of 1 and switches both flags. Clearing isRunning alone
// would describe a stopped offload, which the banner shows differently.
KilnorOffloadLiveProgress completed()
{
    KilnorOffloadLiveProgress progress = running(4, 1);
    progress.isRunning = false;
    progress.isCompletedSummary = true;
    return progress;
}

// The banner in a host of the given width, laid out and saved.
struct Hosted {
    // The parameter hides the member of the same name inside the constructor; both point to the
    // same banner. The layout hands the banner to the host, which deletes it.
    Hosted(VantoOffloadProgressBanner *banner, const QString &name, int width = 640)
        : banner(banner)
    {
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(banner);
        // Takes up the spare part of the 400 px, so the banner is not stretched and its height can
        // be measured.
        layout->addStretch();
        host.resize(width, 400);
        host.show();
        QApplication::processEvents();
        // The banner's height depends on its width, so it is known only after the first round of
        // events. The host then shrinks to it and is laid out again.
        host.resize(width, banner->height());
        QApplication::processEvents();
        saveOnGround(banner, name);
    }
    QWidget host;
    VantoOffloadProgressBanner *banner;
};

// Steps count from 1. The result is null where the banner has no such step, as in the compact
// form, which has no step row.
const VantoCapsuleTag *step(const QWidget *banner, int index)
{
    return banner->findChild<VantoCapsuleTag *>(u"step%1"_s.arg(index));
}

} // namespace

TEST(VantoOffloadProgressBanner, RunningOffloadInFull)
{
    int cancelled = 0;
    // The last two arguments are the cancel and the dismiss callback. An empty one means that its
    // button is not made.
    Hosted hosted(new VantoOffloadProgressBanner(running(2, 0.42), VantoLanguage::en, false, [&] { ++cancelled; }, {}),
                  u"offload-banner-running"_s);
    VantoOffloadProgressBanner *banner = hosted.banner;
    EXPECT_TRUE(banner->findChild<VantoSpinner *>(u"spinner"_s));
    EXPECT_FALSE(banner->findChild<QWidget *>(u"seal"_s));
    EXPECT_EQ(textOf(banner, u"stepChip"_s), u"STEP 2/4"_s);
    EXPECT_EQ(textOf(banner, u"phaseTitle"_s), u"Freezing idle apps"_s);
    // Gigabytes are decimal here: 1'500'000'000 bytes read as 1.50 GB.
    EXPECT_EQ(textOf(banner, u"byteCounts"_s), u"1.50 GB / 4.00 GB"_s);
    EXPECT_EQ(textOf(banner, u"percentage"_s), u"42%"_s);
    EXPECT_EQ(textOf(banner, u"detail"_s), u"Safari, Mail and 3 more"_s);
    EXPECT_EQ(banner->accent(), VantoGlassTokens::accentViolet());
    EXPECT_EQ(banner->findChild<VantoCapsuleTag *>(u"stepChip"_s)->color(), VantoGlassTokens::accentViolet());

    // With step 2 running, step 1 is behind it and ticked, step 2 carries the accent, and steps 3
    // and 4 wait in muted colour and normal weight.
    const struct {
        int index;
        const char *symbol;
        QColor tint;
        QFont::Weight weight;
    } looks[] = {
        {1, "checkmark.circle.fill", VantoGlassTokens::success(), QFont::DemiBold},
        {2, "bolt.circle.fill", VantoGlassTokens::accentViolet(), QFont::DemiBold},
        {3, "circle", VantoGlassTokens::textMuted(), QFont::Normal},
        {4, "circle", VantoGlassTokens::textMuted(), QFont::Normal},
    };
    for (const auto &look : looks) {
        const VantoCapsuleTag *pill = step(banner, look.index);
        // Stops here if a step is missing, since the following lines read through the pointer.
        ASSERT_TRUE(pill) << look.index;
        EXPECT_EQ(pill->symbol(), QLatin1String(look.symbol)) << look.index;
        EXPECT_EQ(pill->color(), look.tint) << look.index;
        EXPECT_EQ(pill->font().weight(), look.weight) << look.index;
    }
    EXPECT_EQ(step(banner, 1)->text(), u"1. Measure RAM"_s);
    // The current step has a clearly stronger fill than one still to come.
    EXPECT_NEAR(step(banner, 2)->fill().alphaF(), 0.22, 0.01);
    EXPECT_NEAR(step(banner, 3)->fill().alphaF(), 0.06, 0.01);
    // Four columns of at least 135 points fit in 640 less the padding: one row.
    EXPECT_EQ(step(banner, 1)->y(), step(banner, 4)->y());

    const auto *bar = banner->findChild<VantoSuiteProgressTrack *>(u"progressBar"_s);
    EXPECT_EQ(bar->height(), 7);
    // Half a pixel of tolerance leaves room for rounding the width.
    EXPECT_NEAR(bar->fillWidth(), 0.42 * bar->width(), 0.5);

    auto *cancel = banner->findChild<QAbstractButton *>(u"cancel"_s);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(textOf(banner, u"cancel"_s), u"Cancel"_s);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(banner->findChild<QWidget *>(u"dismiss"_s));

    // The other way round: no cancel callback, but one for dismissing. Having that callback is not
    // enough, because a running offload cannot be dismissed.
    Hosted bare(new VantoOffloadProgressBanner(running(2, 0.42), VantoLanguage::en, false, {}, [] {}),
                u"offload-banner-running-no-cancel"_s);
    EXPECT_FALSE(bare.banner->findChild<QWidget *>(u"cancel"_s));
    EXPECT_FALSE(bare.banner->findChild<QWidget *>(u"dismiss"_s)) << "no close while running";
}

TEST(VantoOffloadProgressBanner, FinishedAndStopped)
{
    int dismissed = 0;
    Hosted done(new VantoOffloadProgressBanner(completed(), VantoLanguage::en, false, {}, [&] { ++dismissed; }),
                u"offload-banner-done"_s);
    EXPECT_TRUE(done.banner->findChild<QWidget *>(u"seal"_s));
    EXPECT_EQ(textOf(done.banner, u"stepChip"_s), u"DONE"_s);
    EXPECT_EQ(done.banner->accent(), VantoGlassTokens::success());
    // The summary of a finished offload leaves the byte counts out.
    EXPECT_FALSE(done.banner->findChild<QWidget *>(u"byteCounts"_s));
    // Includes step 4, the current one in the record: once completed, it is ticked like those
    // before it.
    for (int index = 1; index <= 4; ++index)
        EXPECT_EQ(step(done.banner, index)->symbol(), u"checkmark.circle.fill"_s) << index;
    QTest::mouseClick(done.banner->findChild<QAbstractButton *>(u"dismiss"_s), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);

    // Same record in Turkish. No dismiss callback is given this time, so the button is missing
    // although the offload is finished.
    Hosted turkish(new VantoOffloadProgressBanner(completed(), VantoLanguage::tr, false, {}, {}), u"offload-banner-done-tr"_s);
    EXPECT_EQ(textOf(turkish.banner, u"stepChip"_s), u"TAMAMLANDI"_s);
    EXPECT_EQ(textOf(turkish.banner, u"phaseTitle"_s), u"Pasifler donduruluyor"_s);
    EXPECT_EQ(step(turkish.banner, 4)->text(), u"4. İade & Sonuç"_s);
    EXPECT_FALSE(turkish.banner->findChild<QWidget *>(u"dismiss"_s));

    // Neither running nor completed. The banner keeps the step count of a running offload but has
    // the seal and the dismiss button of a finished one.
    KilnorOffloadLiveProgress stopped = running(3, 0.6);
    stopped.isRunning = false;
    Hosted halted(new VantoOffloadProgressBanner(stopped, VantoLanguage::en, false, {}, [] {}), u"offload-banner-stopped"_s);
    EXPECT_EQ(textOf(halted.banner, u"stepChip"_s), u"STEP 3/4"_s);
    EXPECT_TRUE(halted.banner->findChild<QWidget *>(u"seal"_s));
    EXPECT_TRUE(halted.banner->findChild<QWidget *>(u"dismiss"_s));
    // Steps before the recorded one stay ticked; step 3 itself falls back to the look of a step
    // not yet done.
    EXPECT_EQ(step(halted.banner, 2)->symbol(), u"checkmark.circle.fill"_s);
    EXPECT_EQ(step(halted.banner, 3)->symbol(), u"circle"_s) << "no current step once stopped";
}

TEST(VantoOffloadProgressBanner, CompactFormAndAccents)
{
    // 0.004 is 0.4 %, which rounds to 0 in the text while the bar must still show that something
    // has begun.
    KilnorOffloadLiveProgress progress = running(2, 0.004, u"critical"_s);
    progress.detailEN = u"Moving 1,204 pages of Safari's compressed memory to the pool on the external disk, then "
                        "verifying every page it wrote back against the checksum of the original"_s;
    Hosted compact(new VantoOffloadProgressBanner(progress, VantoLanguage::en, true, [] {}, {}),
                   u"offload-banner-compact-critical"_s, 360);
    VantoOffloadProgressBanner *banner = compact.banner;
    EXPECT_FALSE(banner->findChild<QWidget *>(u"steps"_s));
    EXPECT_EQ(banner->accent(), VantoGlassTokens::danger());
    EXPECT_EQ(textOf(banner, u"percentage"_s), u"0%"_s);
    const auto *bar = banner->findChild<VantoSuiteProgressTrack *>(u"progressBar"_s);
    EXPECT_EQ(bar->height(), 5);
    // 0.004 of a bar at most 360 px wide is less than 1.5 px, so the fill is raised to 6.
    EXPECT_EQ(bar->fillWidth(), 6) << "the narrowest fill above 0";
    const auto *detail = banner->findChild<VantoElidedLabel *>(u"detail"_s);
    // The label's height must follow from its width, or the wrapped text would be cut off.
    EXPECT_EQ(detail->height(), detail->heightForWidth(detail->width()));
    // More than one and a half line heights cannot be a single line.
    EXPECT_GT(detail->height(), QFontMetrics(detail->font()).height() * 3 / 2) << "two lines";
    EXPECT_LE(banner->width(), 360);

    // The pressure is compared with its case: "Critical" is not recognised and keeps the violet of
    // a normal run. A completed offload turns to the success colour.
    const struct {
        KilnorOffloadLiveProgress progress;
        QColor accent;
    } accents[] = {
        {running(1, 0.1, u"warning"_s), VantoGlassTokens::warning()},
        {running(1, 0.1, u"critical"_s), VantoGlassTokens::danger()},
        {running(1, 0.1, u"Critical"_s), VantoGlassTokens::accentViolet()},
        {completed(), VantoGlassTokens::success()},
    };
    for (const auto &entry : accents)
        EXPECT_EQ(VantoOffloadProgressBanner::accentColor(entry.progress), entry.accent) << entry.progress.livePressure.toStdString();
}

// Figures from a file any process may write: the banner draws them within its host.
TEST(VantoOffloadProgressBanner, OutlandishFiguresStayInsideTheHost)
{
    const double nan = std::nan("");
    // 42.5 rounds to 43 and -42.5 to -43, so halves go away from zero.
    EXPECT_EQ(VantoOffloadProgressBanner::percentage(0.425), 43);
    EXPECT_EQ(VantoOffloadProgressBanner::percentage(-0.425), -43);
    // Converting a double beyond the range of qint64 is undefined in C++, so such values have to
    // be held at the limits before the conversion.
    EXPECT_EQ(VantoOffloadProgressBanner::percentage(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(VantoOffloadProgressBanner::percentage(-1e300), std::numeric_limits<qint64>::min());
    // Not a number compares false with every limit, so clamping alone would not catch it.
    EXPECT_EQ(VantoOffloadProgressBanner::percentage(nan), 0);
    // A fraction above 1 fills the whole 200 px and no more; not a number and negative fractions
    // give an empty bar.
    EXPECT_EQ(VantoSuiteProgressTrack::fillWidth(1e300, 200, 6), 200);
    EXPECT_EQ(VantoSuiteProgressTrack::fillWidth(1.7, 200, 6), 200);
    EXPECT_EQ(VantoSuiteProgressTrack::fillWidth(nan, 200, 6), 0);
    EXPECT_EQ(VantoSuiteProgressTrack::fillWidth(-3, 200, 6), 0);

    // 38 characters eight times over, 304 in all, which cannot fit on one line of a 420 px banner.
    const QString longName = QString(u"Extraordinarily Long Application Name "_s).repeated(8);
    // Step numbers are expected in the chip as they stand, even 5 of 4 or 1 of 0. What has to hold
    // is the layout, not the sense of the figures.
    const struct {
        const char *what;
        qint64 step, total;
        double fraction;
        qint64 allocated, target;
        QString phase;
        QString expectedChip;
    } cases[] = {
        {"step 0", 0, 4, 0.1, 0, 100, u"Measuring"_s, u"STEP 0/4"_s},
        {"step 5", 5, 4, 0.9, 0, 100, u"Verifying"_s, u"STEP 5/4"_s},
        {"no steps", 1, 0, 0.5, 0, 100, u"Working"_s, u"STEP 1/0"_s},
        {"negative bytes", 1, 4, 0.5, -5, 1, {}, u"STEP 1/4"_s},
        {"a fraction of 1e300", 2, 4, 1e300, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
         longName, u"STEP 2/4"_s},
        {"not a number", 2, 4, nan, 1, 2, longName, u"STEP 2/4"_s},
    };
    // Starts from a usable record and overwrites the fields under test. The long detail goes into
    // each case, so the text strains the layout as well as the numbers.
    for (const auto &c : cases) {
        KilnorOffloadLiveProgress progress = running(c.step, 0);
        progress.totalSteps = c.total;
        progress.fractionCompleted = c.fraction;
        progress.allocatedBytes = c.allocated;
        progress.targetBytes = c.target;
        progress.phaseTitleEN = c.phase;
        progress.detailEN = longName;
        // The case name becomes part of the picture's name, with hyphens for spaces: "step 0"
        // gives offload-banner-odd-step-0.
        Hosted hosted(new VantoOffloadProgressBanner(progress, VantoLanguage::en, false, [] {}, {}),
                      u"offload-banner-odd-"_s + QString::fromLatin1(c.what).replace(u' ', u'-'), 420);
        // Adds the case to the messages of the checks below, which would otherwise look alike for
        // each round.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textOf(hosted.banner, u"stepChip"_s), c.expectedChip);
        EXPECT_LE(hosted.banner->width(), 420);
        for (const QWidget *child : hosted.banner->findChildren<QWidget *>())
            if (child->isVisible() && !child->geometry().isEmpty()) {
                // A child's geometry is relative to its own parent, so nested children are shifted
                // by their parent's place in the banner before comparing. For a direct child that
                // shift is (0, 0).
                const QRect inBanner = child->geometry().translated(child->parentWidget()->mapTo(hosted.banner, QPoint()));
                EXPECT_TRUE(hosted.banner->rect().contains(inBanner)) << child->objectName().toStdString();
            }
        const auto *bar = hosted.banner->findChild<VantoSuiteProgressTrack *>(u"progressBar"_s);
        // Covers the fractions of 1e300 and not a number in a real layout, beyond the direct calls
        // above.
        EXPECT_LE(bar->fillWidth(), bar->width());
    }

    // An empty English detail leaves the line out; in Turkish an empty detail falls back to it.
    KilnorOffloadLiveProgress progress = running(1, 0.1);
    progress.detailEN.clear();
    Hosted english(new VantoOffloadProgressBanner(progress, VantoLanguage::en, false, {}, {}), u"offload-banner-no-detail"_s);
    EXPECT_FALSE(english.banner->findChild<QWidget *>(u"detail"_s));
    // Made anew because the English detail was cleared above, and it is the text that the Turkish
    // banner has to fall back to.
    progress = running(1, 0.1);
    progress.detailTR.clear();
    Hosted turkish(new VantoOffloadProgressBanner(progress, VantoLanguage::tr, false, {}, {}), u"offload-banner-tr-fallback"_s);
    EXPECT_EQ(textOf(turkish.banner, u"detail"_s), u"Safari, Mail and 3 more"_s);
}

} // namespace SuiteWidgetTesting
