/*
 * Builds a banner for one snapshot of offload progress: a header row with state icon, step chip,
 * title, byte counts, percentage and a button, then a progress bar, an optional detail line and,
 * in the full form, four step pills. The constructor does all the composing and picks the measures
 * from a compact or full set. The accent colour is derived first and then shared by the chip, the
 * percentage, the bar, the current step's pill and the painted background. Clicks leave through
 * the two callbacks handed in.
 */
#include "VantoKit/SuiteUI/VantoOffloadProgressBanner.h"

#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Formatting/VantoByteFormatter.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"
#include "VantoKit/SuiteUI/VantoAdaptiveGridLayout.h"
#include "VantoKit/SuiteUI/VantoSuiteProgressTrack.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QtMath>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The measures that differ between the compact and the full form.
struct Form {
    // Both constants below fill these fields by position, so a field that is added or moved must
    // be matched in each of them.
    qreal spacing, horizontalPadding, verticalPadding, cornerRadius, symbolSize, titleSize, bytesSize, percentSize, cancelSize,
        barHeight, detailSize;
    int detailLines;
};
// The compact form trades padding and text size for space but allows the detail two lines, where
// the full form allows one.
constexpr Form kCompact{6, 10, 8, 10, 12, 11, 9.5, 10.5, 9.5, 5, 9.5, 2};
constexpr Form kFull{8, 14, 10, 11, 14, 12.5, 10.5, 11.5, 10.5, 7, 10.5, 1};

// The close control: a bare "xmark" that takes the click.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setFont(vantoSystemFont(9.5, QFont::Bold));
        // Fixed in both directions keeps the header row from stretching the button beyond its
        // square size hint.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    // The side follows the font, so changing the font resizes the symbol and the clickable area
    // together.
    QSize sizeHint() const override
    {
        const int side = VantoSymbolImage::sizeFor(font());
        return QSize(side, side);
    }

protected:
    // QAbstractButton draws nothing itself, so the symbol is the button's entire appearance.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VantoSymbolImage::paint(painter, u"xmark"_s, QRectF(rect()), VantoGlassTokens::textMuted());
    }
};

// The symbol points at a string literal, which lives for the whole program, so the struct can be
// copied freely.
struct StepLook {
    const char *symbol;
    QColor tint;
    VantoCapsuleTag::Prominence prominence;
};

// Steps before the current one are done; the current one, while running, is lit.
StepLook stepLook(const KilnorOffloadLiveProgress &progress, int index, const QColor &accent)
{
    // Example while running with stepIndex 2: pill 1 gets the checkmark, pill 2 the bolt in the
    // accent, pills 3 and 4 the muted circle. Once nothing runs and there is no completed summary,
    // pill 2 falls back to the circle too.
    const bool highlighted = progress.isRunning && index == progress.stepIndex;
    // A completed summary ticks every step, whatever stepIndex says, so this test must come before
    // the highlighted one.
    if (progress.isCompletedSummary || index < progress.stepIndex)
        return {"checkmark.circle.fill", VantoGlassTokens::success(),
                highlighted ? VantoCapsuleTag::strong : VantoCapsuleTag::normal};
    if (highlighted)
        return {"bolt.circle.fill", accent, VantoCapsuleTag::strong};
    return {"circle", VantoGlassTokens::textMuted(), VantoCapsuleTag::quiet};
}

} // namespace

// Completion outranks pressure: a finished run shows the success colour even if the last pressure
// word was "critical". A word other than "critical" or "warning", including an empty one, gives
// the violet accent.
QColor VantoOffloadProgressBanner::accentColor(const KilnorOffloadLiveProgress &progress)
{
    if (progress.isCompletedSummary)
        return VantoGlassTokens::success();
    if (progress.livePressure == u"critical"_s)
        return VantoGlassTokens::danger();
    if (progress.livePressure == u"warning"_s)
        return VantoGlassTokens::warning();
    return VantoGlassTokens::accentViolet();
}

// Rounds to the nearest whole percent, so 0.426 gives 43. The fraction is not limited to 0 to 1
// here: 1.2 gives 120. The checks come before the cast because converting NaN or an out-of-range
// double to an integer is undefined behaviour in C++; infinities end at the integer limits.
qint64 VantoOffloadProgressBanner::percentage(double fractionCompleted)
{
    const double percent = std::round(fractionCompleted * 100);
    if (std::isnan(percent))
        return 0;
    // 2^63 itself does not fit; everything below it does.
    if (percent >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (percent <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(percent);
}

// Reads the snapshot once, while building; the child widgets keep the texts and colours they are
// given here. The accent is set in the initializer list because the chip, percentage, bar and
// pills all use it in the body.
VantoOffloadProgressBanner::VantoOffloadProgressBanner(const KilnorOffloadLiveProgress &progress, VantoLanguage language,
                                                       bool compact, std::function<void()> onCancel,
                                                       std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , m_accent(accentColor(progress))
{
    const Form &form = compact ? kCompact : kFull;
    m_cornerRadius = form.cornerRadius;
    // Leaves the area outside the rounded shape drawn in paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // As high as its width needs (the steps and the detail wrap); hosts stack it on a stretch.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const int horizontal = qRound(form.horizontalPadding), vertical = qRound(form.verticalPadding);
    auto *stack = VantoBoxLayout::column(this, qRound(form.spacing), {horizontal, vertical, horizontal, vertical});

    // The row starts without a parent; its widgets are adopted by the banner when the row is added
    // to the stack below.
    auto *header = VantoBoxLayout::row(nullptr, 8);
    // The icon depends on isRunning alone, while the chip's text depends on isCompletedSummary.
    if (progress.isRunning) {
        auto *spinner = new VantoSpinner(VantoSpinner::small);
        spinner->setObjectName(u"spinner"_s);
        header->addWidget(spinner);
    } else {
        auto *seal = new VantoSymbolView(u"checkmark.seal.fill"_s, qRound(form.symbolSize), VantoGlassTokens::success());
        seal->setObjectName(u"seal"_s);
        header->addWidget(seal);
    }
    // Gives "2/4" for step 2 of 4; the same count serves both languages, and only the word before
    // it is translated.
    const QString count = u"%1/%2"_s.arg(progress.stepIndex).arg(progress.totalSteps);
    const QString step = progress.isCompletedSummary ? vantoText(u"DONE"_s, u"TAMAMLANDI"_s, language)
                                                     : vantoText(u"STEP "_s + count, u"ADIM "_s + count, language);
    auto *chip = new VantoCapsuleTag(step, m_accent, VantoCapsuleTag::counter, this);
    chip->setObjectName(u"stepChip"_s);
    header->addWidget(chip);
    auto *title = new VantoElidedLabel(vantoText(progress.phaseTitleEN, progress.phaseTitleTR, language),
                                       vantoSystemFont(form.titleSize, QFont::DemiBold), VantoGlassTokens::textPrimary());
    title->setObjectName(u"phaseTitle"_s);
    // The title takes what the other items leave and gives way first; then come at least 4
    // points of space.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(title, 1);
    header->addSpacing(4);
    // A target of zero or less would make the "allocated / target" pair meaningless, so the label
    // is left out altogether.
    if (progress.isRunning && progress.targetBytes > 0) {
        auto *bytes = new VantoElidedLabel(
            VantoByteFormatter::format(progress.allocatedBytes) + u" / "_s + VantoByteFormatter::format(progress.targetBytes),
            vantoMonospaced(vantoSystemFont(form.bytesSize, QFont::DemiBold)), VantoGlassTokens::textSecondary());
        bytes->setObjectName(u"byteCounts"_s);
        header->addWidget(bytes);
    }
    auto *percent = new VantoElidedLabel(QString::number(percentage(progress.fractionCompleted)) + u'%',
                                         vantoMonospaced(vantoSystemFont(form.percentSize, QFont::Bold)), m_accent);
    percent->setObjectName(u"percentage"_s);
    header->addWidget(percent);
    // At most one button appears: cancel while running, dismiss otherwise. An empty callback means
    // no button, so a click can never invoke an empty std::function, which would throw.
    if (progress.isRunning && onCancel) {
        auto *cancel = new VantoGlassButtonStyle(vantoText(u"Cancel"_s, u"İptal"_s, language), false);
        cancel->setObjectName(u"cancel"_s);
        cancel->setFont(vantoSystemFont(form.cancelSize, QFont::DemiBold));
        // The callback is captured by value because the constructor's parameter is gone by the
        // time of a click. Passing the banner as context ends the connection when the banner is
        // destroyed.
        connect(cancel, &QAbstractButton::clicked, this, [onCancel] { onCancel(); });
        header->addWidget(cancel);
    } else if (!progress.isRunning && onDismiss) {
        auto *close = new CloseButton;
        close->setObjectName(u"dismiss"_s);
        close->setAccessibleName(vantoText(u"Close"_s, u"Kapat"_s, language));
        connect(close, &QAbstractButton::clicked, this, [onDismiss] { onDismiss(); });
        header->addWidget(close);
    }
    stack->addLayout(header);

    // Receives the raw fraction, not the rounded percentage, so the bar can move between whole
    // percents.
    auto *bar = new VantoSuiteProgressTrack(progress.fractionCompleted,
                                            {form.barHeight, withAlpha(Qt::white, 0.10), withAlpha(m_accent, 0.75),
                                             m_accent, 6});
    bar->setObjectName(u"progressBar"_s);
    stack->addWidget(bar);

    // An empty detail adds no widget, so the stack leaves no blank line or extra spacing for it.
    if (const QString detail = vantoText(progress.detailEN, progress.detailTR, language); !detail.isEmpty()) {
        auto *line =
            new VantoElidedLabel(detail, vantoMonospaced(vantoSystemFont(form.detailSize)), VantoGlassTokens::textSecondary());
        line->setObjectName(u"detail"_s);
        line->setMaximumLineCount(form.detailLines);
        stack->addWidget(line);
    }

    if (!compact) {
        // The titles are fixed at four, and the loop below relies on that count;
        // progress.totalSteps affects only the chip.
        const QString stepTitles[4] = {vantoText(u"1. Measure RAM"_s, u"1. Bellek Ölçümü"_s, language),
                                       vantoText(u"2. Freeze Idle Apps"_s, u"2. Pasifleri Dondur"_s, language),
                                       vantoText(u"3. Swap Wave"_s, u"3. Swap Dalgası"_s, language),
                                       vantoText(u"4. Release & Verify"_s, u"4. İade & Sonuç"_s, language)};
        auto *steps = new QWidget;
        steps->setObjectName(u"steps"_s);
        // With a minimum of 135 and spacing 6, a width of 558 puts all four pills in one row (564
        // / 141 = 4), and 276 gives two rows of two.
        auto *grid = new VantoAdaptiveGridLayout(135, 6, 6, steps);
        // Counts from 1 to match stepIndex, hence the index - 1 into the titles; the object names
        // run from "step1" to "step4".
        for (int index = 1; index <= 4; ++index) {
            const StepLook look = stepLook(progress, index, m_accent);
            auto *pill = new VantoCapsuleTag(
                stepTitles[index - 1],
                look.tint, VantoCapsuleTag::step);
            pill->setSymbol(QString::fromLatin1(look.symbol));
            pill->setProminence(look.prominence);
            pill->setObjectName(u"step%1"_s.arg(index));
            // Expanding lets each pill fill its grid cell, so the columns look equally wide
            // whatever the title's length.
            pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            grid->addWidget(pill);
        }
        stack->addWidget(steps);
    }
}

// Draws only the backdrop, using the accent at 12 % and 40 % opacity; the child widgets paint
// themselves on top.
void VantoOffloadProgressBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoGlassShape::paint(painter, rect(), m_cornerRadius, withAlpha(m_accent, 0.12), withAlpha(m_accent, 0.40));
}
