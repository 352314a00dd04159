#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

// Turns this thread's event loop until the condition holds or the deadline passes. It sleeps
// in the loop between events: a loop that only calls processEvents returns at once when nothing
// is pending and keeps a core busy for as long as it waits.
template <class Condition>
bool runEventsUntil(Condition condition, QDeadlineTimer deadline)
{
    QTimer wake; // to look at the condition again when no event comes
    wake.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
