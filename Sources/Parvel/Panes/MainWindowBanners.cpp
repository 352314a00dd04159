/*
 * Fills two banners from view model state: guidance for moving clones out of the protected data
 * folder, and the report of a long operation. Both build their widgets once and write the texts in
 * refresh(), which model signals call; a button press goes to the model, and the banner follows
 * when the model's signal comes back. The report banner has two lighter paths beside refresh(): a
 * timer that rewrites the elapsed time, and showCopyProgress() for the bytes. It also remembers
 * which status and steps are on display, so that showStatus() and showStepRows() replace just what
 * differs.
 */
#include "Parvel/Panes/MainWindowBanners.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoCompactProgressBar.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Chrome/VantoToastBanner.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Builds the row for a step as it stands now: symbol, title, then detail and duration where they
// exist. Rows are not updated afterwards; when a step changes, showStepRows() discards its row and
// calls this again.
QWidget *stepRow(const CloneActionStep &step)
{
    auto *row = new QWidget;
    row->setObjectName(u"reportStep"_s);
    QBoxLayout *line = StudioWidgets::row(row, 8);
    switch (step.outcome) {
    case CloneStepOutcome::running: {
        auto *spinner = new VantoSpinner(VantoSpinner::mini);
        spinner->setColor(VantoGlassTokens::textSecondary());
        spinner->setObjectName(u"stepSpinner"_s);
        line->addWidget(spinner);
        break;
    }
    case CloneStepOutcome::success:
        line->addWidget(StudioWidgets::symbol(u"checkmark"_s, 10, VantoGlassTokens::success()));
        break;
    case CloneStepOutcome::warning:
        line->addWidget(StudioWidgets::symbol(u"exclamationmark.triangle"_s, 10, VantoGlassTokens::warning()));
        break;
    case CloneStepOutcome::failure:
        line->addWidget(StudioWidgets::symbol(u"xmark"_s, 10, VantoGlassTokens::danger()));
        break;
    }
    auto *title = new VantoElidedLabel;
    title->setObjectName(u"stepTitle"_s);
    title->setFont(vantoSystemFont(11));
    StudioWidgets::setTextColor(title, VantoGlassTokens::textSecondary());
    // A step may name a file and why it could not be read: long ones wrap rather than lose it.
    title->setMaximumLineCount(3);
    title->setText(step.title);
    line->addWidget(title, 1);
    // A missing detail and an empty one are treated alike. No label is added, so the layout leaves
    // no gap before the duration.
    if (step.detail && !step.detail->isEmpty()) {
        auto *detail = new VantoElidedLabel;
        detail->setObjectName(u"stepDetail"_s);
        detail->setFont(vantoMonospaced(vantoSystemFont(10.5)));
        StudioWidgets::setTextColor(detail, VantoGlassTokens::textMuted());
        detail->setText(*step.detail);
        line->addWidget(detail);
    }
    // Tests whether a duration is present, not whether it is above zero: a step measured at 0 ms
    // still shows "0 ms", and a step without a measurement shows nothing.
    if (step.durationMs) {
        QLabel *duration = StudioWidgets::label(u"stepDuration"_s, vantoSystemFont(10), VantoGlassTokens::textMuted());
        // Replaces the proportional font given to label() with digits of equal width, so durations
        // line up from row to row.
        duration->setFont(vantoMonospaced(vantoSystemFont(10)));
        duration->setText(QString::number(*step.durationMs) + u" ms"_s);
        line->addWidget(duration);
    }
    return row;
}

} // namespace

MigrationGuidanceBanner::MigrationGuidanceBanner(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"protectedDataMigrationBanner"_s);
    QBoxLayout *row = StudioWidgets::row(this, 12);
    row->addWidget(StudioWidgets::symbol(u"exclamationmark.shield.fill"_s, 18, VantoGlassTokens::warning()));
    auto *texts = new QWidget;
    QBoxLayout *column = StudioWidgets::column(texts, 2);
    m_title = StudioWidgets::label(u"migrationTitle"_s, vantoSystemFont(12.5, QFont::Bold), VantoGlassTokens::textPrimary());
    m_explanation = StudioWidgets::label(u"migrationExplanation"_s, vantoSystemFont(11), VantoGlassTokens::textSecondary());
    m_explanation->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_explanation);
    row->addWidget(texts, 1);
    m_move = new VantoPrimaryButtonStyle({});
    m_move->setObjectName(u"moveAndFixButton"_s);
    connect(m_move, &QAbstractButton::clicked, this, [this] { m_viewModel.migrateProtectedAppSupportClones(); });
    row->addWidget(m_move);
    // The count comes from the clones, so a change to them, such as profiles having been moved,
    // has to rewrite the title.
    connect(&m_viewModel, &CloneStudioViewModel::clonesChanged, this, &MigrationGuidanceBanner::refresh);
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &MigrationGuidanceBanner::applyLanguage);
    refresh();
}

void MigrationGuidanceBanner::applyLanguage()
{
    refresh();
}

// Writes the texts for whatever count the model gives, and 0 takes the plural form too. Showing or
// hiding the banner is not decided here.
void MigrationGuidanceBanner::refresh()
{
    const VantoLanguage language = m_viewModel.language();
    // Singular and plural number their placeholders differently: for 1 clone %1 is the folder, for
    // 3 clones %1 is "3" and %2 the folder. The plural fills both in a single arg() call, so a
    // percent sign within the folder's path is not taken for a placeholder.
    const qsizetype count = m_viewModel.protectedAppSupportCloneCount();
    const QString dataHome = CloneStudioViewModel::protectedDataHome();
    // Filled in after the lookup: a text that begins and ends with a variable part matches no template.
    m_title->setText(count == 1 ? vantoText(u"1 clone still stores data inside %1"_s, u"1 klon hâlâ %1 altında veri tutuyor"_s, language)
                                      .arg(dataHome)
                                : vantoText(u"%1 clones still store data inside %2"_s, u"%1 klon hâlâ %2 altında veri tutuyor"_s, language)
                                      .arg(QString::number(count), dataHome));
    // The folder is joined in before the lookup here, unlike in the title: the sentence ends in
    // fixed words, so it does not both begin and end with a variable part.
    m_explanation->setText(vantoText(
        dataHome + u" is where the desktop and its applications keep their own data. Move profiles to ~/ParvelData/ and upgrade shortcuts in 1 click."_s,
        dataHome + u" masaüstünün ve uygulamaların kendi verilerini tuttuğu klasördür. Tek tıkla ~/ParvelData/ altına taşıyıp kısayolları yenileyin."_s,
        language));
    // The symbol and the title are set together, so the button is complete again after a language
    // change.
    StudioWidgets::setSymbolTitle(m_move, u"arrow.right.doc.on.clipboard"_s, vantoText(u"Move & Fix Now"_s, u"Taşı ve Düzelt"_s, language));
}

// Builds every part once, including those that start out of use, and leaves it to refresh() to
// show or hide them. The tint is the accent colour until setTint() brings another.
ActionReportBanner::ActionReportBanner(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_tint(StudioWidgets::accent())
{
    setObjectName(u"actionReportBanner"_s);
    QBoxLayout *column = StudioWidgets::column(this, 8);
    auto *header = new QWidget;
    QBoxLayout *headerRow = StudioWidgets::row(header, 10);
    m_status = new QWidget;
    m_status->setObjectName(u"reportStatus"_s);
    // showStatus() fetches this layout through m_status->layout() to swap the spinner or symbol
    // inside it, so it has to exist before the first refresh().
    StudioWidgets::row(m_status, 0);
    headerRow->addWidget(m_status);
    auto *texts = new QWidget;
    QBoxLayout *textColumn = StudioWidgets::column(texts, 2);
    auto *titleLine = new QWidget;
    QBoxLayout *titleRow = StudioWidgets::row(titleLine, 8);
    // A long clone name in the title or summary is cut (whole in the tooltip), never the banner
    // widened or its lines clipped.
    m_title = new VantoElidedLabel;
    m_title->setObjectName(u"reportTitle"_s);
    m_title->setFont(vantoSystemFont(12, QFont::Bold));
    StudioWidgets::setTextColor(m_title, VantoGlassTokens::textPrimary());
    m_duration = StudioWidgets::label(u"reportDuration"_s, vantoSystemFont(10.5), VantoGlassTokens::textMuted());
    m_duration->setFont(vantoMonospaced(vantoSystemFont(10.5)));
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_duration);
    // Ticks four times a second while a report runs. refresh() starts and stops it, so a finished
    // report costs no wakeups.
    m_elapsedTicker = new QTimer(this);
    m_elapsedTicker->setInterval(250);
    connect(m_elapsedTicker, &QTimer::timeout, this, [this] {
        // The report is looked up again at each tick, because it may have been cleared or finished
        // since the timer was started.
        if (const std::optional<CloneActionReport> &report = m_viewModel.activeActionReport(); report && report->isRunning)
            m_duration->setText(m_viewModel.activeActionDuration());
    });
    textColumn->addWidget(titleLine);
    m_summary = new VantoElidedLabel;
    m_summary->setObjectName(u"reportSummary"_s);
    m_summary->setFont(vantoSystemFont(11.5, QFont::Medium));
    m_summary->setMaximumLineCount(4);
    textColumn->addWidget(m_summary);
    m_copyProgress = new QWidget;
    m_copyProgress->setObjectName(u"copyProgress"_s);
    QBoxLayout *copyRow = StudioWidgets::row(m_copyProgress, 8);
    m_copyBar = new VantoCompactProgressBar(0, m_tint);
    m_copyBar->setObjectName(u"copyProgressBar"_s);
    copyRow->addWidget(m_copyBar, 1, Qt::AlignVCenter);
    m_copyBytes = StudioWidgets::label(u"copyProgressBytes"_s, vantoMonospaced(vantoSystemFont(10.5)), VantoGlassTokens::textMuted());
    copyRow->addWidget(m_copyBytes);
    textColumn->addWidget(m_copyProgress);
    headerRow->addWidget(texts, 1);
    m_autoFix = new VantoPrimaryButtonStyle({});
    m_autoFix->setObjectName(u"autoFixButton"_s);
    connect(m_autoFix, &QAbstractButton::clicked, this, [this] { m_viewModel.autoFixDoctorIssues(); });
    m_forceStop = new VantoPrimaryButtonStyle({});
    m_forceStop->setObjectName(u"forceStopButton"_s);
    connect(m_forceStop, &QAbstractButton::clicked, this, [this] { m_viewModel.forceStopReportedClones(); });
    m_toggle = new VantoGlassButtonStyle({});
    m_toggle->setObjectName(u"stepListToggle"_s);
    m_toggle->setFont(vantoSystemFont(10.5, QFont::DemiBold));
    // Only flips the flag in the model. Its change signal then calls refresh(), which shows or
    // hides the rows and turns the chevron.
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setShowReportStepDetails(!m_viewModel.showReportStepDetails()); });
    m_close = new VantoGlassButtonStyle({});
    m_close->setObjectName(u"closeReportButton"_s);
    m_close->setFont(vantoSystemFont(10.5, QFont::DemiBold));
    StudioWidgets::setSymbolTitle(m_close, u"xmark"_s, {});
    // Closing means clearing the model's report; refresh() then sees that there is none and stops
    // the ticker.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_viewModel.setActiveActionReport(std::nullopt); });
    // The order here is the order on screen. A hidden button takes no room in the layout, so the
    // visible ones close up.
    for (QWidget *button : std::initializer_list<QWidget *>{m_autoFix, m_forceStop, m_toggle, m_close})
        headerRow->addWidget(button);
    column->addWidget(header);
    // The step list's ground: black at 22 %.
    m_steps = new VantoGlassSurface(8, QColor(0, 0, 0, qRound(0.22 * 255)));
    m_steps->setObjectName(u"reportSteps"_s);
    // showStepRows() fills this layout and counts its items as step rows, so nothing else may be
    // added to it.
    StudioWidgets::column(m_steps, 4)->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_steps);

    // Health issues belong in the list because the auto-fix button is shown or hidden by them,
    // even when the report itself stays the same.
    for (auto signal : {&CloneStudioViewModel::activeActionReportChanged, &CloneStudioViewModel::showReportStepDetailsChanged,
                        &CloneStudioViewModel::healthIssuesChanged, &CloneStudioViewModel::languageChanged})
        connect(&m_viewModel, signal, this, &ActionReportBanner::refresh);
    // Kept apart from refresh(): byte counts arrive often, and they need just the bar and its
    // label.
    connect(&m_viewModel, &CloneStudioViewModel::activeProgressChanged, this, &ActionReportBanner::showCopyProgress);
    refresh();
}

// An unchanged colour ends here. A new one runs refresh(), where the summary is recoloured and the
// status is made again, since the tint is part of what showStatus() compares.
void ActionReportBanner::setTint(const QColor &tint)
{
    if (!vantoAssign(m_tint, tint))
        return;
    refresh();
}

void ActionReportBanner::showCopyProgress()
{
    const std::optional<CloneStudioProgress> &progress = m_viewModel.activeProgress();
    const std::optional<CloneActionReport> &report = m_viewModel.activeActionReport();
    // The total above zero is also what makes the division below possible. A copy whose size is
    // not known yet, or one whose report has finished, shows no bar.
    const bool copying = progress && progress->bytesTotal > 0 && report && report->isRunning;
    m_copyProgress->setVisible(copying);
    if (!copying)
        return;
    m_copyBar->setTint(m_tint);
    // Converted before dividing: 50 of 200 bytes gives 0.25, where a whole-number division would
    // give 0.
    m_copyBar->setRatio(double(progress->bytesDone) / double(progress->bytesTotal));
    const QString done = StudioText::fileSize(progress->bytesDone, m_viewModel.language());
    const QString total = StudioText::fileSize(progress->bytesTotal, m_viewModel.language());
    m_copyBytes->setText(vantoText(u"Copied: "_s + done + u" of "_s + total, u"Kopyalanan: "_s + done + u" / "_s + total,
                                   m_viewModel.language()));
}

// Brings the whole banner in line with the model's report and can be called at any time. With no
// report the last title, summary and steps stay as they were.
void ActionReportBanner::refresh()
{
    // Comes before the check for a report, so that the copy row is hidden as well when the report
    // has gone.
    showCopyProgress();
    const std::optional<CloneActionReport> &report = m_viewModel.activeActionReport();
    if (!report) {
        m_elapsedTicker->stop();
        return;
    }
    const VantoLanguage language = m_viewModel.language();
    showStatus(*report);
    m_title->setText(report->actionTitle);
    m_duration->setText(m_viewModel.activeActionDuration());
    // Starting a timer that already runs begins its 250 ms again. Nothing is lost by that, as the
    // duration has just been written above.
    if (report->isRunning)
        m_elapsedTicker->start();
    else
        m_elapsedTicker->stop();
    m_summary->setText(VantoToastBanner::withoutLeadingSign(report->summary)); // the icon shows the outcome
    StudioWidgets::setTextColor(m_summary, m_tint);

    // Offered once the operation has ended, so a fix is not started from here while the report
    // still runs. The force-stop button below waits in the same way and also needs clones to stop.
    m_autoFix->setVisible(!report->isRunning && !m_viewModel.healthIssues().isEmpty());
    StudioWidgets::setSymbolTitle(m_autoFix, u"wrench.and.screwdriver.fill"_s, vantoText(u"Auto-Fix All"_s, u"Tamamını Onar"_s, language));
    m_forceStop->setVisible(!report->isRunning && !report->forceStopCloneIDs.isEmpty());
    StudioWidgets::setSymbolTitle(m_forceStop, u"stop.fill"_s, vantoText(u"Force Stop"_s, u"Zorla Durdur"_s, language));
    const bool hasSteps = !report->steps.isEmpty();
    m_toggle->setVisible(hasSteps);
    StudioWidgets::setSymbolTitle(m_toggle, m_viewModel.showReportStepDetails() ? u"chevron.up"_s : u"chevron.down"_s, {});
    // A running report has no close button; it can be dismissed from here once it has finished.
    m_close->setVisible(!report->isRunning);

    const bool showSteps = hasSteps && m_viewModel.showReportStepDetails();
    // With the list folded, an empty list is passed, so the rows are removed and later step
    // changes build nothing. Unfolding makes them anew from the report.
    showStepRows(showSteps ? report->steps : QList<CloneActionStep>());
    m_steps->setVisible(showSteps);
}

void ActionReportBanner::showStatus(const CloneActionReport &report)
{
    // A null string stands for "running" and leads to the spinner below. Of the finished outcomes,
    // success and warning have their own symbols and anything else gets the cross.
    const QString icon = report.isRunning                              ? QString()
                         : report.outcome == CloneStepOutcome::success ? u"checkmark.circle.fill"_s
                         : report.outcome == CloneStepOutcome::warning ? u"exclamationmark.triangle.fill"_s
                                                                       : u"xmark.circle.fill"_s;
    // Compares symbol and tint as a pair, so a report that merely gained a step stops here and the
    // spinner keeps turning without a restart. The stored value starts out empty and not as a null
    // icon, so the very first call goes through even for a running report.
    if (!vantoAssign(m_statusShown, std::optional(std::pair(icon, m_tint))))
        return;
    // Empties the layout but keeps it, as the new spinner or symbol is added to the same one.
    StudioWidgets::discard(m_status->layout());
    if (icon.isNull()) {
        auto *spinner = new VantoSpinner(qRound(VantoSpinner::small * 0.85));
        spinner->setObjectName(u"reportSpinner"_s);
        spinner->setColor(m_tint);
        m_status->layout()->addWidget(spinner);
        return;
    }
    QWidget *symbol = StudioWidgets::symbol(icon, 15, m_tint);
    symbol->setObjectName(u"reportOutcomeIcon"_s);
    symbol->setProperty("symbol", icon);
    m_status->layout()->addWidget(symbol);
}

void ActionReportBanner::showStepRows(const QList<CloneActionStep> &steps)
{
    // Counts the leading steps that are already on display. With A, B, C shown and C changed while
    // D is new, it stops at 2: the rows of A and B stay, C is removed, then C and D are made.
    qsizetype same = 0;
    while (same < steps.size() && same < m_stepsShown.size() && steps.at(same) == m_stepsShown.at(same))
        ++same;
    QLayout *rows = m_steps->layout();
    // Taken from the end, so the positions of the rows that stay do not move.
    while (rows->count() > same) {
        QLayoutItem *item = rows->takeAt(rows->count() - 1);
        // takeAt() hands over the layout item without deleting its widget, so both are disposed of
        // here, and the widget is read from the item before that is deleted.
        StudioWidgets::discard(item->widget());
        delete item;
    }
    for (qsizetype row = same; row < steps.size(); ++row)
        rows->addWidget(stepRow(steps.at(row)));
    // Recorded last: the comparison above needs the previous list, and the next call relies on
    // this one matching the rows in the layout.
    m_stepsShown = steps;
}
