/*
 * Drives the studio model's action reports and toasts with a clock the test moves by hand, and
 * checks what the model shows after each call. A report is begun, gains running steps, has them
 * completed by id and is then finished; calls that carry the id of a replaced report change
 * nothing. Toast times run through the shared sleeper, so a test decides when each one ends. Texts
 * made by the room's own text functions are followed through a language switch.
 */
#include "StudioTesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class Reports : public StudioTest {
protected:
    Reports()
    {
        // The clock is set before the model is made, so that the model is built on the one the
        // tests advance.
        clock = fakeClock;
        makeModel();
    }
    // Dereferenced without a check, so call it only once a report has begun. Each call asks the
    // model again and so reads the report shown now, which is not the one begun earlier if a newer
    // one replaced it.
    const CloneActionReport &report() const { return *model->activeActionReport(); }

    // The same object as the base's clock, kept under its own type so that tests can reach
    // advance() and wall. As a member it exists before the constructor body hands it over.
    std::shared_ptr<FakeClock> fakeClock = std::make_shared<FakeClock>();
};

} // namespace

TEST_F(Reports, StepDurationsAreRoundedWholeMillisecondsOfAtLeastOne)
{
    // Rounding is to the nearest millisecond with halves going up: 1490us gives 1, 1500us gives 2,
    // and 1000500us, or 1000.5 ms, gives 1001. Results below one are raised to 1, which covers
    // both 0ns and 400us.
    const struct {
        std::chrono::nanoseconds elapsed;
        qint64 durationMs;
    } cases[] = {
        {0ns, 1}, {400us, 1}, {1490us, 1}, {1500us, 2}, {2600us, 3}, {12ms, 12}, {1000500us, 1001},
    };
    const QUuid id = model->actionReports().beginActionReport(u"Launch Mail"_s, u"Checking…"_s);
    for (const auto &c : cases) {
        // The caller keeps the start and passes it to completeStep, which measures up to the
        // clock's time at that call. It must therefore be read before the advance.
        const CloneStudioViewModel::SteadyTime start = fakeClock->steadyNow();
        const QUuid step = model->actionReports().addRunningStep(id, u"Step"_s);
        fakeClock->advance(c.elapsed);
        model->actionReports().completeStep(id, step, CloneStepOutcome::success, std::nullopt, start);
        EXPECT_EQ(report().steps.last().durationMs, c.durationMs) << c.elapsed.count() << " ns";
    }
}

TEST_F(Reports, FollowTheProtocolAndIgnoreStaleIdentifiers)
{
    // Connected before the report begins, so that the beginning is part of the count checked
    // further down.
    QSignalSpy published(model.get(), &CloneStudioViewModel::activeActionReportChanged);
    // Switched off first, so that the next check shows that beginning a report turns the details
    // on again.
    model->setShowReportStepDetails(false);
    const QUuid a = model->actionReports().beginActionReport(u"Launch Mail"_s, u"Checking…"_s);
    EXPECT_TRUE(model->showReportStepDetails());
    EXPECT_EQ(report().id, a);
    EXPECT_EQ(report().actionTitle, u"Launch Mail"_s);
    EXPECT_TRUE(report().isRunning);
    EXPECT_EQ(report().outcome, CloneStepOutcome::running);
    EXPECT_EQ(report().summary, u"Checking…"_s);
    EXPECT_TRUE(report().steps.isEmpty());
    EXPECT_EQ(report().startedAt, fakeClock->wall);
    EXPECT_FALSE(report().finishedAt);

    const CloneStudioViewModel::SteadyTime start = fakeClock->steadyNow();
    const QUuid first = model->actionReports().addRunningStep(a, u"Opening Mail.app…"_s);
    const QUuid second = model->actionReports().addRunningStep(a, u"Waiting…"_s);
    EXPECT_EQ(report().summary, u"Waiting…"_s); // the step in progress
    fakeClock->advance(2600us);
    model->actionReports().completeStep(a, first, CloneStepOutcome::success, u"Launched"_s, start);
    // The second step still runs, so completing the first leaves the summary alone.
    EXPECT_EQ(report().summary, u"Waiting…"_s);
    EXPECT_EQ(report().steps.first(), (CloneActionStep{first, u"Opening Mail.app…"_s, u"Launched"_s, CloneStepOutcome::success, 3}));
    // Completing again overwrites; no detail clears it.
    model->actionReports().completeStep(a, first, CloneStepOutcome::warning, std::nullopt, start);
    EXPECT_EQ(report().steps.first().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.first().detail, std::nullopt);
    EXPECT_EQ(published.count(), 5); // begin, two steps, two completions: one publication each

    fakeClock->advance(1s);
    model->actionReports().finishActionReport(a, CloneStepOutcome::success, u"✓ Done"_s);
    EXPECT_FALSE(report().isRunning);
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().summary, u"✓ Done"_s);
    EXPECT_EQ(report().finishedAt, fakeClock->wall);
    // A step never completed stays running, without a duration.
    EXPECT_EQ(report().steps.at(1), (CloneActionStep{second, u"Waiting…"_s, std::nullopt, CloneStepOutcome::running, std::nullopt}));

    // A newer report makes every call about the older one inert.
    const QUuid b = model->actionReports().beginActionReport(u"Stop Mail"_s, u"Sending…"_s);
    // A copy, so that the comparison below is with the report as it was before the late calls.
    const CloneActionReport shown = report();
    const qsizetype before = published.count();
    // A late caller still gets a fresh id and needs no special case, but no step in the shown
    // report carries it.
    const QUuid stray = model->actionReports().addRunningStep(a, u"Late step"_s);
    EXPECT_FALSE(stray.isNull());
    EXPECT_NE(stray, first);
    model->actionReports().completeStep(a, first, CloneStepOutcome::failure, u"late"_s, start);
    // Here the report id is current and the step id is the unknown one, which is ignored just the
    // same.
    model->actionReports().completeStep(b, stray, CloneStepOutcome::failure, u"unknown step"_s, start);
    model->actionReports().finishActionReport(a, CloneStepOutcome::failure, u"✕ late"_s);
    EXPECT_EQ(report(), shown);
    EXPECT_TRUE(report().isRunning);
    EXPECT_EQ(published.count(), before);
    EXPECT_NE(a, b);
}

TEST_F(Reports, ANewerToastGetsItsOwnFullTimeAndTheErrorFlagOutlivesTheMessage)
{
    QSignalSpy messages(model.get(), &CloneStudioViewModel::toastMessageChanged);
    model->actionReports().showToast(u"First"_s, false);
    EXPECT_EQ(model->toastMessage(), u"First"_s);
    EXPECT_FALSE(model->toastIsError());
    model->actionReports().showToast(u"Could not launch"_s, true);
    EXPECT_EQ(model->toastMessage(), u"Could not launch"_s);
    EXPECT_TRUE(model->toastIsError());
    // Replacing a toast does not cancel the wait of the first, so both are pending.
    EXPECT_EQ(sleeper->pending(3600ms), 2);

    sleeper->release(3600ms); // the first toast's time is up, but it was replaced
    EXPECT_EQ(model->toastMessage(), u"Could not launch"_s);
    sleeper->release(3600ms);
    EXPECT_EQ(model->toastMessage(), std::nullopt);
    EXPECT_TRUE(model->toastIsError());
    // First, its replacement and the clearing; the release of the outdated wait published nothing.
    EXPECT_EQ(messages.count(), 3);

    model->actionReports().showToast(u"Next"_s, false);
    EXPECT_FALSE(model->toastIsError());
}

TEST_F(Reports, CopyingPutsTheTextOnTheClipboardAndSaysSo)
{
    model->actionReports().copyToClipboard(u"parvel://launch/Mail"_s, u"link"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"parvel://launch/Mail"_s);
    EXPECT_EQ(model->toastMessage(), u"Copied link to clipboard"_s);
    model->setLanguage(VantoLanguage::tr);
    // The noun comes from the caller, already in the right language; the sentence around it, with
    // its word order, follows the model's language.
    model->actionReports().copyToClipboard(u"x"_s, u"bağlantı"_s);
    EXPECT_EQ(model->toastMessage(), u"bağlantı panoya kopyalandı"_s);
    EXPECT_FALSE(model->toastIsError());
}

// What the room said through its text functions is said again after a language switch: the
// title, the summary, each step and its detail, and the toast on show. A name it did not say
// stays as it was.
TEST_F(Reports, ALanguageSwitchTellsTheReportAndTheToastAgainButNotWhatWasNotSaid)
{
    CloneActionReports &reports = model->actionReports();
    // The English wording comes first, the Turkish second.
    const QUuid id = reports.beginActionReport(reports.text(u"Clean Mail"_s, u"Mail'i temizle"_s),
                                               reports.text(u"Cleaning…"_s, u"Temizleniyor…"_s));
    const CloneStudioViewModel::SteadyTime start = fakeClock->steadyNow();
    // A plain string that did not go through text(), so the switch must leave it as it is.
    const QUuid named = reports.addRunningStep(id, u"Mail.app"_s);
    reports.completeStep(id, named, CloneStepOutcome::success, u"~/Mail"_s, start);
    const QUuid caches = reports.addRunningStep(id, reports.text(u"Caches"_s, u"Önbellekler"_s));
    reports.completeStep(id, caches, CloneStepOutcome::success, reports.freedText(u"36 bytes"_s), start);
    reports.finishActionReport(id, CloneStepOutcome::success, reports.text(u"✓ Cleaned"_s, u"✓ Temizlendi"_s));
    reports.showToast(reports.text(u"Cleaned Mail"_s, u"Mail temizlendi"_s), false);

    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(report().actionTitle, u"Mail'i temizle"_s);
    EXPECT_EQ(report().summary, u"✓ Temizlendi"_s);
    EXPECT_EQ(report().steps.at(0).title, u"Mail.app"_s);
    EXPECT_EQ(report().steps.at(0).detail, u"~/Mail"_s);
    EXPECT_EQ(report().steps.at(1).title, u"Önbellekler"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"36 bytes boşaltıldı"_s);
    EXPECT_EQ(model->toastMessage(), u"Mail temizlendi"_s);

    // Switching back shows that the first wording is not lost when the second is shown.
    model->setLanguage(VantoLanguage::en);
    EXPECT_EQ(report().actionTitle, u"Clean Mail"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"Freed 36 bytes"_s);
    EXPECT_EQ(model->toastMessage(), u"Cleaned Mail"_s);
}
