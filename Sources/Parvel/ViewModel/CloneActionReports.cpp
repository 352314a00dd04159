/*
 * Changes the active report by copying it, editing the copy and publishing that whole through the
 * model. An operation begins a report, adds and completes steps with the ids it was given, then
 * finishes it; once another report has taken its place, those calls no longer match and leave the
 * new one alone. Texts said through text() and keyedText() are remembered by their wording, so
 * after a language switch what is on screen can be looked up and said again. Toasts are numbered,
 * so the timer of an old one cannot clear a newer message.
 */
#include "Parvel/ViewModel/CloneActionReports.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds toastDuration{3600};

} // namespace

void CloneActionReports::showStoreProblems(const QList<StoreReadReport> &reports)
{
    m_storeReports = reports;
    QStringList problems;
    for (const StoreReadReport &read : reports)
        problems += read.messages(m_model.language());
    // The worded messages are compared, not the reports, so the same problems read again do not
    // bring the report back.
    if (!vantoAssign(m_shownStoreProblems, problems))
        return;
    // The empty list has been stored by now, so a problem that goes away and later returns is
    // shown again.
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
    m_model.setActiveActionReport(report);
    m_model.setShowReportStepDetails(true);
}

QUuid CloneActionReports::beginActionReport(const QString &title, const QString &initialSummary)
{
    // What earlier reports said need not be told again.
    QHash<QString, Spoken> spoken;
    // The caller has already said the title and summary, and the toast may still be on screen, so
    // these three keep their words for a language switch. Other texts are forgotten here: a step's
    // title should be said after this call if it is to be told again.
    for (const QString &said : {title, initialSummary, m_model.toastMessage().value_or(QString())})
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
    m_model.setActiveActionReport(report);
    m_model.setShowReportStepDetails(true);
    return report.id;
}

QUuid CloneActionReports::addRunningStep(const QUuid &reportID, const QString &title)
{
    CloneActionStep step;
    step.id = QUuid::createUuid();
    step.title = title;
    if (m_model.activeActionReport() && m_model.activeActionReport()->id == reportID) {
        CloneActionReport report = *m_model.activeActionReport();
        report.steps.append(step);
        // The summary names the latest step until finishActionReport replaces it.
        report.summary = title;
        m_model.setActiveActionReport(report);
    }
    return step.id;
}

void CloneActionReports::completeStep(const QUuid &reportID, const QUuid &stepID, CloneStepOutcome outcome,
                                      const std::optional<QString> &detail, SteadyTime startedAt)
{
    // `startedAt` must be a steadyNow() reading of this same clock, taken before the work began.
    const std::chrono::duration<double, std::milli> elapsed = m_services.clock->steadyNow() - startedAt;
    // A step of 0.3 ms rounds to 0 and is given as 1; one of 1499.6 ms becomes 1500.
    const qint64 durationMs = std::max<qint64>(1, std::llround(elapsed.count()));
    if (!m_model.activeActionReport() || m_model.activeActionReport()->id != reportID)
        return;
    CloneActionReport report = *m_model.activeActionReport();
    for (CloneActionStep &step : report.steps) {
        if (step.id != stepID)
            continue;
        step.outcome = outcome;
        step.detail = detail;
        step.durationMs = durationMs;
        m_model.setActiveActionReport(report);
        return;
    }
}

// The steps are left as they are, so one still running has to be completed before this call.
void CloneActionReports::finishActionReport(const QUuid &reportID, CloneStepOutcome outcome, const QString &summary)
{
    if (!m_model.activeActionReport() || m_model.activeActionReport()->id != reportID)
        return;
    CloneActionReport report = *m_model.activeActionReport();
    report.isRunning = false;
    report.outcome = outcome;
    report.summary = summary;
    report.finishedAt = m_services.clock->now();
    m_model.setActiveActionReport(report);
}

void CloneActionReports::finishWithFailure(const QUuid &reportID, const QUuid &stepID, const QString &description,
                                           SteadyTime startedAt)
{
    completeStep(reportID, stepID, CloneStepOutcome::failure, description, startedAt);
    finishActionReport(reportID, CloneStepOutcome::failure, u"✕ "_s + description);
    // Shown even when the report has been replaced meanwhile, as a toast does not depend on the
    // report's id.
    showToast(description, true);
}

void CloneActionReports::showToast(const QString &message, bool isError)
{
    const quint64 generation = ++m_toastGeneration;
    m_model.setToastMessage(message);
    m_model.setToastIsError(isError);
    dismissToastLater(generation);
}

// With one toast at 0 s and another at 2 s, the first pause ends at 3.6 s, finds the generation
// moved on and leaves the message; the second clears it at 5.6 s.
StudioTask CloneActionReports::dismissToastLater(quint64 generation)
{
    const QFuture<void> pause = m_services.sleeper->sleep(toastDuration);
    co_await pause;
    // A newer toast has its own full time on screen.
    if (generation == m_toastGeneration)
        m_model.setToastMessage(std::nullopt);
}

void CloneActionReports::copyToClipboard(const QString &text, const QString &toastLabel)
{
    m_services.copyToClipboard(text);
    // The parameter `text` hides the method of that name, hence this->. The label goes into both
    // wordings unchanged.
    showToast(this->text(u"Copied "_s + toastLabel + u" to clipboard"_s, toastLabel + u" panoya kopyalandı"_s), false);
}

bool CloneActionReports::retellStoreProblems()
{
    const std::optional<CloneActionReport> &shown = m_model.activeActionReport();
    if (!shown || shown->id != m_storeProblemsReportID)
        return false;
    // Without this, messages that read the same in both languages would count as unchanged, and
    // the title and summary would stay in the old one. The report comes back as a new one, with a
    // new id and start time.
    m_shownStoreProblems.clear();
    showStoreProblems(m_storeReports);
    return true;
}

QString CloneActionReports::text(const QString &en, const QString &tr) const
{
    return keyedText(en, tr, QString());
}

QString CloneActionReports::keyedText(const QString &en, const QString &tr, const QString &key) const
{
    QString said = vantoText(en, tr, key, m_model.language());
    // Two pairs that read alike in this language share one entry, and the later one wins; the key
    // of a word with two senses is kept with it. The table is mutable so that const callers can
    // add to it.
    m_spokenTexts.insert(said, {en, tr, key});
    return said;
}

QString CloneActionReports::freedText(const QString &size) const
{
    return text(u"Freed "_s + size, size + u" boşaltıldı"_s);
}

void CloneActionReports::retellActiveReport()
{
    if (!m_model.activeActionReport())
        return;
    // Names, paths and numbers the model did not say through text() stay as they are.
    const auto retold = [this](QString &said) {
        const auto found = m_spokenTexts.constFind(said);
        if (found == m_spokenTexts.cend())
            return;
        // Copied out first, so the words do not depend on the table that keyedText writes to.
        const Spoken words = *found;
        said = keyedText(words.en, words.tr, words.key);
    };
    CloneActionReport report = *m_model.activeActionReport();
    retold(report.actionTitle);
    retold(report.summary);
    for (CloneActionStep &step : report.steps) {
        retold(step.title);
        if (step.detail)
            retold(*step.detail);
    }
    // Published once for the whole report, not once for each text.
    m_model.setActiveActionReport(report);
}

// The model must already publish the new language when this is called, since each text is said in
// the language it gives now.
void CloneActionReports::retell()
{
    // The store report is built again from its saved reads, because its step titles come from
    // StoreReadReport::messages and are not in the table of spoken texts.
    if (!retellStoreProblems())
        retellActiveReport();
    // A toast still on screen reads in the new language too; its time is not renewed.
    if (const std::optional<QString> &toast = m_model.toastMessage())
        if (const auto found = m_spokenTexts.constFind(*toast); found != m_spokenTexts.cend())
            m_model.setToastMessage(keyedText(found->en, found->tr, found->key));
}
