// The suite widgets as views: the quick actions strip, the offload progress banner, the virtual
// memory pill and gauge card, built from figures given on the command line.
#include "ProbeCommands.h"

#include "VantoKit/SuiteUI/VantoOffloadProgressBanner.h"
#include "VantoKit/SuiteUI/VantoSuiteQuickActionsStrip.h"
#include "VantoKit/SuiteUI/VantoVirtualMemoryBadgeView.h"

#include <QDateTime>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Turns command-line options into the data the suite widgets draw and hands each widget back as a
// ShownView. The builders are registered during static initialisation; the show command calls one
// with its options and owns the widget it gets. The memory pill and the gauge card share one
// summary reader, while the strip fills in only the figures it was given. Widget callbacks print a
// line, so an action shows up in the output. Number options read through this helper are 0 when
// left out or unreadable.
qint64 integer(const QStringList &options, const QString &name) { return option(options, name, u"0"_s).toLongLong(); }

VantoLanguage language(const QStringList &options)
{
    // An unknown code falls back to English without a message, unlike --lang in the version views,
    // which fails.
    return VantoLanguage::fromRawValue(option(options, u"--language"_s, u"en"_s)).value_or(VantoLanguage::en);
}

// Feedback texts are printed as they arrive.
void printFeedback(const QString &text) { print(u"feedback: "_s + text); }

// Builds the whole summary for the pill and the card. Options left out give 0, false or "normal",
// and the pressure word is passed on unchecked.
VantoVirtualMemorySummary summaryFrom(const QStringList &options)
{
    VantoVirtualMemorySummary summary;
    summary.physicalTotalBytes = integer(options, u"--physical-total"_s);
    summary.physicalUsedBytes = integer(options, u"--physical-used"_s);
    summary.swapTotalBytes = integer(options, u"--swap-total"_s);
    summary.swapUsedBytes = integer(options, u"--swap-used"_s);
    summary.swapFileCount = integer(options, u"--swap-files"_s);
    summary.swapEncrypted = flag(options, u"--swap-encrypted"_s);
    summary.pressureLevel = option(options, u"--pressure"_s, u"normal"_s);
    summary.isKilnorRunning = flag(options, u"--kilnor-running"_s);
    // The pool fields are set together, and only for a size above 0. "--pool 1000 --pool-used 400"
    // gives one pool named Pool with 1000 virtual and 400 actual bytes; --pool-used without --pool
    // is ignored.
    if (const qint64 pool = integer(options, u"--pool"_s); pool > 0) {
        summary.activeDiskPoolCount = 1;
        summary.diskPoolVirtualBytes = pool;
        summary.diskPoolActualDiskBytes = integer(options, u"--pool-used"_s);
        summary.diskPoolNames = {u"Pool"_s};
    }
    // Same rule as for the pool: a size above 0 stands for exactly one mounted disk, otherwise its
    // fields keep their defaults.
    if (const qint64 ramDisk = integer(options, u"--ramdisk"_s); ramDisk > 0) {
        summary.mountedRAMDiskCount = 1;
        summary.ramDiskTotalBytes = ramDisk;
        summary.ramDiskNames = {u"RAMDisk"_s};
    }
    summary.frozenAppCount = integer(options, u"--frozen"_s);
    summary.reclaimedFromFrozenBytes = integer(options, u"--reclaimed"_s);
    return summary;
}

ShownView strip(const QStringList &options)
{
    // The strip needs a known host application. Otherwise the builder prints the error and returns
    // a ShownView whose widget is null.
    const std::optional<VantoSuiteApp> host = VantoSuiteApp::fromRawValue(option(options, u"--host"_s, u"Thessin"_s));
    if (!host) {
        fail(u"unknown application: "_s + option(options, u"--host"_s));
        return {};
    }
    // The strip tells "no summary" from a summary with figures. "--frozen 3" makes one with only
    // the frozen count set; 0, a negative number or no option leaves it without a value.
    std::optional<VantoVirtualMemorySummary> summary;
    if (const qint64 frozen = integer(options, u"--frozen"_s); frozen > 0) {
        summary.emplace();
        summary->frozenAppCount = frozen;
    }
    // Built by the same rule as the summary: there is a status only when --problematic is above 0.
    std::optional<DravonLiveStatus> killStatus;
    if (const qint64 problematic = integer(options, u"--problematic"_s); problematic > 0) {
        killStatus.emplace();
        killStatus->problematicCount = problematic;
    }
    auto *view = new VantoSuiteQuickActionsStrip(*host, summary, killStatus, language(options), flag(options, u"--compact"_s),
                                                 printFeedback);
    if (view->isEmpty())
        view->resize(1, 1);    // nothing to draw, but a picture all the same
    // Prints the size hint and not the current size, so the 1x1 forced on an empty strip doesn't
    // appear here. The lambda keeps a plain pointer and must run while the show command still
    // holds the widget.
    return {view, [view] { print(u"size: %1x%2"_s.arg(view->sizeHint().width()).arg(view->sizeHint().height())); }};
}

ShownView banner(const QStringList &options)
{
    // --done wins over --stopped: the flag after the timestamp is true only when neither is given,
    // and the next one follows --done alone.
    const bool done = flag(options, u"--done"_s);
    // The values go in by position. Neighbours often share a type, such as a phase text and its
    // "-tr" partner, so a swapped pair would still compile and show the wrong text.
    const KilnorOffloadLiveProgress progress{QDateTime::currentDateTimeUtc(),
                                             !done && !flag(options, u"--stopped"_s),
                                             done,
                                             integer(options, u"--step"_s),
                                             option(options, u"--total"_s, u"4"_s).toLongLong(),
                                             option(options, u"--fraction"_s, u"0"_s).toDouble(),
                                             option(options, u"--phase"_s),
                                             option(options, u"--phase-tr"_s),
                                             option(options, u"--detail"_s),
                                             option(options, u"--detail-tr"_s),
                                             integer(options, u"--allocated"_s),
                                             integer(options, u"--target"_s),
                                             {},
                                             option(options, u"--pressure"_s, u"normal"_s)};
    // Without --cancel or --dismiss the banner gets an empty function for that action, so both
    // forms can be shown.
    auto *view = new VantoOffloadProgressBanner(
        progress, language(options), flag(options, u"--compact"_s),
        flag(options, u"--cancel"_s) ? std::function<void()>([] { print(u"cancel"_s); }) : nullptr,
        flag(options, u"--dismiss"_s) ? std::function<void()>([] { print(u"dismiss"_s); }) : nullptr);
    // At least 560 wide: a hint of 400 becomes 560, one of 600 stays. The height is the one for
    // width 560; a widget without height-for-width answers -1, and then the size hint's height is
    // used.
    view->resize(qMax(view->sizeHint().width(), 560), view->heightForWidth(560) > 0 ? view->heightForWidth(560)
                                                                                      : view->sizeHint().height());
    return {view, {}};
}

ShownView memoryPill(const QStringList &options)
{
    auto *view = new VantoVirtualMemoryHeaderPill(summaryFrom(options), language(options), [] { print(u"tap"_s); });
    // Colour and symbol are asked of the pill when this runs, after its texts are printed. One
    // print call gives both lines.
    return {view, [view] { print(u"colour: "_s + view->color().name() + u"\nsymbol: "_s + view->symbolName()); }};
}

ShownView card(const QStringList &options)
{
    // Accent colour and application are fixed here; only the summary and the language come from
    // the options.
    auto *view = new VantoVirtualMemoryGaugeCard(summaryFrom(options), language(options), QColor(u"#5b8cff"_s),
                                                 VantoSuiteApp::thessin, printFeedback);
    view->resize(qMax(560, view->sizeHint().width()), view->heightForWidth(560) > 0 ? view->heightForWidth(560)
                                                                                     : view->sizeHint().height());
    return {view, {}};
}

// Must stay above the registration below: objects in one source file are initialised in order, and
// the usage texts for vm-pill and vm-card are built from this string.
const QString kSummaryOptions =
    u"[--physical-total B] [--physical-used B] [--swap-total B] [--swap-used B] [--swap-files N] [--swap-encrypted] "
    "[--pressure W] [--kilnor-running] [--pool B --pool-used B] [--ramdisk B] [--frozen N] [--reclaimed B] "
    "[--language L]"_s;

// The && chain registers the views in order and stops at the first addView that returns false,
// leaving the later ones unregistered.
const bool suiteWidgetCommandsRegistered = addView(u"suite-strip"_s,
                                u"suite-strip [--host APP] [--compact] [--frozen N] [--problematic N] [--language L]"_s,
                                strip) &&
                        addView(u"offload-banner"_s,
                                u"offload-banner [--compact] [--step N] [--total N] [--fraction F] [--allocated B] "
                                "[--target B] [--phase T] [--detail T] [--pressure W] [--done | --stopped] [--cancel] "
                                "[--dismiss] [--language L]"_s,
                                banner) &&
                        addView(u"vm-pill"_s, u"vm-pill "_s + kSummaryOptions, memoryPill) &&
                        addView(u"vm-card"_s, u"vm-card "_s + kSummaryOptions, card);

} // namespace

} // namespace ProbeCommands
