#pragma once

#include "Platform/Formats/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The state or result of one step of a long operation, and of the operation as a whole.
enum class CloneStepOutcome { running, success, warning, failure };

inline constexpr Json::EnumNames<CloneStepOutcome, 4> cloneStepOutcomeNames{{{
    {CloneStepOutcome::running, "running"},
    {CloneStepOutcome::success, "success"},
    {CloneStepOutcome::warning, "warning"},
    {CloneStepOutcome::failure, "failure"},
}}};

struct CloneActionStep {
    QUuid id;
    QString title;
    std::optional<QString> detail;
    CloneStepOutcome outcome = CloneStepOutcome::running;
    // Whole milliseconds; none while the step is open.
    std::optional<qint64> durationMs;

    bool operator==(const CloneActionStep &) const = default;
};

// What a long operation tells the user while it works and when it has finished. Kept in
// memory only.
struct CloneActionReport {
    QUuid id;
    QString actionTitle;
    bool isRunning = true;
    CloneStepOutcome outcome = CloneStepOutcome::running;
    QString summary;
    QList<CloneActionStep> steps;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    // The clones a finished stop asked to quit that still run: the report offers to end them
    // by force.
    QList<QUuid> forceStopCloneIDs;

    // Elapsed time up to finishedAt, or up to `now` while running (the caller's clock, so a
    // test that sets it sees a fixed figure).
    QString durationFormatted(const QDateTime &now) const;
    // "250 ms" below one second, else "12.3 s"; negative or NaN counts as 0.
    static QString formatDuration(double seconds);

    bool operator==(const CloneActionReport &) const = default;
};
