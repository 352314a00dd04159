/*
 * Keeps the one action report on show and the toast that goes with it. An action calls
 * beginActionReport, then addRunningStep and completeStep for its steps, and finishActionReport at
 * the end, handing back the ids it was given. Each update copies the active report, changes the
 * copy and sets it whole. An update whose report id is no longer the active one is dropped, so an
 * overtaken action cannot write into its successor's report. Problems met while reading stores
 * take the same place, as a report that is finished from the start.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds toastDuration{3600};

} // namespace

void CloneStudioViewModel::showStoreProblems(const QList<StoreReadReport> &reports)
{
    m_storeReports = reports;
    QStringList problems;
    for (const StoreReadReport &read : reports)
        problems += read.messages(m_language);
    // Problems that are the same as those last shown end here, so reading the stores again does
    // not put the report up a second time.
    if (!vantoAssign(m_shownStoreProblems, problems))
        return;
    // The empty list has already been remembered above, so the same problems coming back later are
    // shown anew.
    if (problems.isEmpty())
        return;
    CloneActionReport report;
    report.id = m_storeProblemsReportID = QUuid::createUuid();
    report.actionTitle = text(u"Some saved records could not be read"_s, u"Kaydedilmiş bazı kayıtlar okunamadı"_s);
    report.isRunning = false;
    report.outcome = CloneStepOutcome::warning;
    report.summary = text(u"Nothing was deleted: what could not be read is kept in the files named below."_s,
                          u"Hiçbir şey silinmedi: okunamayanlar aşağıda adı geçen dosyalarda saklanıyor."_s);
    report.startedAt = m_services.clock->now();
    report.finishedAt = report.startedAt;
    for (const QString &problem : problems)
        report.steps.append({QUuid::createUuid(), problem, std::nullopt, CloneStepOutcome::warning, std::nullopt});
    setActiveActionReport(report);
    setShowReportStepDetails(true);
}

QUuid CloneStudioViewModel::beginActionReport(const QString &title, const QString &initialSummary)
{
    // What earlier reports said need not be told again.
    QHash<QString, Spoken> spoken;
    // Only texts that are still in use keep their entry: the new title, the new summary and a
    // toast still on screen. Without a toast the empty string is looked up.
    for (const QString &said : {title, initialSummary, m_toastMessage.value_or(QString())})
        if (const auto found = m_spokenTexts.constFind(said); found != m_spokenTexts.cend())
            spoken.insert(said, *found);
    m_spokenTexts = std::move(spoken);
    CloneActionReport report;
    report.id = QUuid::createUuid();
    report.actionTitle = title;
    report.isRunning = true;
    report.outcome = CloneStepOutcome::running;
    report.summary = initialSummary;
    report.startedAt = m_services.clock->now();
    setActiveActionReport(report);
    setShowReportStepDetails(true);
    return report.id;
}

QUuid CloneStudioViewModel::addRunningStep(const QUuid &reportID, const QString &title)
{
    CloneActionStep step;
    step.id = QUuid::createUuid();
    step.title = title;
    // The step id is returned even when the report has been replaced; completeStep then drops it
    // by the report id.
    if (m_activeActionReport && m_activeActionReport->id == reportID) {
        CloneActionReport report = *m_activeActionReport;
        report.steps.append(step);
        report.summary = title;
        setActiveActionReport(report);
    }
    return step.id;
}

void CloneStudioViewModel::completeStep(const QUuid &reportID, const QUuid &stepID, CloneStepOutcome outcome,
                                        const std::optional<QString> &detail, SteadyTime startedAt)
{
    const std::chrono::duration<double, std::milli> elapsed = m_services.clock->steadyNow() - startedAt;
    // Rounded to whole milliseconds and never below 1: 0.3 ms rounds to 0 and is stored as 1, 12.6
    // ms as 13.
    const qint64 durationMs = std::max<qint64>(1, std::llround(elapsed.count()));
    if (!m_activeActionReport || m_activeActionReport->id != reportID)
        return;
    CloneActionReport report = *m_activeActionReport;
    for (CloneActionStep &step : report.steps) {
        if (step.id != stepID)
            continue;
        step.outcome = outcome;
        step.detail = detail;
        step.durationMs = durationMs;
        setActiveActionReport(report);
        return;
    }
}

void CloneStudioViewModel::finishActionReport(const QUuid &reportID, CloneStepOutcome outcome, const QString &summary)
{
    if (!m_activeActionReport || m_activeActionReport->id != reportID)
        return;
    CloneActionReport report = *m_activeActionReport;
    report.isRunning = false;
    report.outcome = outcome;
    report.summary = summary;
    report.finishedAt = m_services.clock->now();
    setActiveActionReport(report);
}

void CloneStudioViewModel::finishWithFailure(const QUuid &reportID, const QUuid &stepID, const QString &description,
                                             SteadyTime startedAt)
{
    // The step is closed before the report, so the finished report holds no step still running.
    // Both calls ignore a replaced report, but the toast appears either way.
    completeStep(reportID, stepID, CloneStepOutcome::failure, description, startedAt);
    finishActionReport(reportID, CloneStepOutcome::failure, u"✕ "_s + description);
    showToast(description, true);
}

void CloneStudioViewModel::showToast(const QString &message, bool isError)
{
    // The number marks this toast as the newest. If toast 1 is followed by toast 2 a second later,
    // the pause of toast 1 ends with 1 against 2 and leaves the message alone.
    const quint64 generation = ++m_toastGeneration;
    setToastMessage(message);
    setToastIsError(isError);
    dismissToastLater(generation);
}

StudioTask CloneStudioViewModel::dismissToastLater(quint64 generation)
{
    const QFuture<void> pause = m_services.sleeper->sleep(toastDuration);
    co_await pause;
    // A newer toast has its own full time on screen.
    if (generation == m_toastGeneration)
        setToastMessage(std::nullopt);
}

void CloneStudioViewModel::copyToClipboard(const QString &text, const QString &toastLabel)
{
    m_services.copyToClipboard(text);
    // The parameter text hides the method of that name, hence this->.
    showToast(this->text(u"Copied "_s + toastLabel + u" to clipboard"_s, toastLabel + u" panoya kopyalandı"_s), false);
}
