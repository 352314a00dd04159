#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneActionReport.h"
#include "ParvelCore/Model/ParvelStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <optional>

class CloneStudioViewModel;

// The protocol every long operation follows to tell what it does (a report of steps, then its
// outcome), the toasts and their time on screen, and the report of records the store could not
// read. Owns the toast's generation and the store problems on show; publishes the report and
// the toast through the model, which owns it and routes these calls here. Calls that carry a
// report or step id that is no longer on show change nothing.
class CloneActionReports : public QObject {
    Q_OBJECT

public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    explicit CloneActionReports(CloneStudioViewModel &model)
        : m_model(model)
    {
    }

    QUuid beginActionReport(const QString &title, const QString &initialSummary);
    // A new step id, also when nothing was added.
    QUuid addRunningStep(const QUuid &reportID, const QString &title);
    // The duration runs from `startedAt` to now, in whole milliseconds, rounded, at least 1.
    void completeStep(const QUuid &reportID, const QUuid &stepID, CloneStepOutcome outcome,
                      const std::optional<QString> &detail, SteadyTime startedAt);
    void finishActionReport(const QUuid &reportID, CloneStepOutcome outcome, const QString &summary);
    // How an operation ends when its work failed: the step fails with the description as its
    // detail, the report with "✕ " and the description, and the description alone is an
    // error toast.
    void finishWithFailure(const QUuid &reportID, const QUuid &stepID, const QString &description, SteadyTime startedAt);
    // Replaces the toast on show; the message clears itself after 3.6 s, the error flag stays.
    void showToast(const QString &message, bool isError);
    void copyToClipboard(const QString &text, const QString &toastLabel);
    // Shows the store's problems in the report banner, once each time they change.
    void showStoreProblems(const QList<StoreReadReport> &reports);
    // Tells the store's problems again in the published language when their report is the one
    // on show; false when another report is.
    bool retellStoreProblems();

private:
    StudioTask dismissToastLater(quint64 generation);

    CloneStudioViewModel &m_model;
    // The reports shown, kept to be told again in another language.
    QList<StoreReadReport> m_storeReports;
    QStringList m_shownStoreProblems;
    QUuid m_storeProblemsReportID;
    // Each toast starts a new generation; the pause of an older one is dropped.
    quint64 m_toastGeneration = 0;
};
