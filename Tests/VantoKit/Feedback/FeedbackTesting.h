#pragma once

#include "Support/EventLoopWait.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QDeadlineTimer>

#include <optional>

namespace FeedbackTesting {

// Runs the event loop until `condition` holds; false when the deadline passed first.
template <class Condition>
bool processEventsUntil(Condition condition, int timeoutMs = 60000)
{
    return runEventsUntil(condition, QDeadlineTimer(timeoutMs));
}

// Submits and waits for the outcome.
inline std::optional<VantoFeedbackService::SubmitResult> submitAndWait(
    const VantoFeedbackSubmission &note, std::chrono::milliseconds timeout = VantoFeedbackService::submissionTimeout,
    std::chrono::milliseconds totalTimeout = VantoFeedbackService::maxSubmissionTime)
{
    QObject context;
    std::optional<VantoFeedbackService::SubmitResult> outcome;
    VantoFeedbackService::submit(note, &context, [&](const auto &result) { outcome = result; }, timeout, totalTimeout);
    processEventsUntil([&] { return outcome.has_value(); });
    return outcome;
}

} // namespace FeedbackTesting
