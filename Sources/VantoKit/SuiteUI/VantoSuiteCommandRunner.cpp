/*
 * Runs a suite command on the global thread pool and posts its feedback text back through the
 * application's event loop.
 */
#include "VantoKit/SuiteUI/VantoSuiteCommandRunner.h"

#include "VantoKit/Suite/VantoSuiteCommandBus.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace VantoSuiteCommandRunner {

void executeInBackground(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to, FeedbackText feedbackText,
                         Feedback onFeedback)
{
    // Everything is copied into the task, because the caller's arguments are gone when it runs.
    QThreadPool::globalInstance()->start([=] {
        const VantoSuiteCommandResult result = VantoSuiteCommandBus::shared().execute(
            kind, from, to, std::nullopt, std::nullopt, std::nullopt, false, false, {}, timeoutSeconds);
        if (!onFeedback)
            return;
        // This runs on the worker, so feedbackText must not touch widgets.
        const QString text = feedbackText(result);
        // The application outlives every widget: the text arrives though the widget is gone.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [onFeedback, text] { onFeedback(text); },
                                  Qt::QueuedConnection);
    });
}

} // namespace VantoSuiteCommandRunner
