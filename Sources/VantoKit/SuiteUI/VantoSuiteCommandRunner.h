#pragma once

#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoSuiteCommandKind.h"
#include "VantoKit/Suite/VantoSuiteCommandResult.h"

#include <QString>

#include <functional>

// The suite widgets' asynchronous command road: runs the command through the shared command
// bus on a worker, with the widgets' 45-second limit, and hands the line of text chosen from
// its result to `onFeedback` on the main thread. It keeps nothing of the widget that started
// it, which may be gone by then; without `onFeedback` the command still runs.
namespace VantoSuiteCommandRunner {

inline constexpr double timeoutSeconds = 45;

using FeedbackText = std::function<QString(const VantoSuiteCommandResult &)>;
using Feedback = std::function<void(const QString &)>;

void executeInBackground(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to, FeedbackText feedbackText,
                         Feedback onFeedback);

} // namespace VantoSuiteCommandRunner
