#pragma once

#include "Parvel/ViewModel/CloneStudioServices.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneActionReport.h"
#include "ParvelCore/Model/ParvelStore.h"

#include <QHash>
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
// read, and the texts said in the published language. Owns the toast's generation, the store
// problems on show and the words of each text said since the active report began, so that the
// report and the toast are told again after a language switch; publishes the report and the
// toast through the model's setters, which owns it and routes the views' calls here. Calls
// that carry a report or step id that is no longer on show change nothing.
class CloneActionReports : public QObject {
    Q_OBJECT

public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // `model`: the published report, toast and language, read and set through its public
    // interface.
    CloneActionReports(const CloneStudioServices &services, CloneStudioViewModel &model)
        : m_services(services)
        , m_model(model)
    {
    }

    // The text in the published language.
    QString text(const QString &en, const QString &tr) const;
    // The same for a word with two senses ("Clean": a state and a button), the pack's `key`
    // naming this one.
    QString keyedText(const QString &en, const QString &tr, const QString &key) const;
    // A step's outcome that freed `size` ("Freed 36 bytes"): a sentence, not a negative count.
    QString freedText(const QString &size) const;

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
    // The store problems or else the active report, and the toast on show, told again in the
    // published language; the toast's time is not renewed.
    void retell();

private:
    StudioTask dismissToastLater(quint64 generation);
    // The active report's texts said again in the published language.
    void retellActiveReport();

    const CloneStudioServices &m_services;
    CloneStudioViewModel &m_model;
    // The English/Turkish pair (and key) of each text said since the active report began, by
    // what it said.
    struct Spoken {
        QString en;
        QString tr;
        QString key;
    };
    mutable QHash<QString, Spoken> m_spokenTexts;
    // The reports shown, kept to be told again in another language.
    QList<StoreReadReport> m_storeReports;
    QStringList m_shownStoreProblems;
    QUuid m_storeProblemsReportID;
    // Each toast starts a new generation; the pause of an older one is dropped.
    quint64 m_toastGeneration = 0;
};
