#pragma once

#include "Support/EventLoopWait.h"

#include <QDeadlineTimer>
#include <QImage>

// A picture of a window on a real X server, taken once it has finished drawing: a window
// shown a moment ago may still be laying itself out and painting. `grab` is called again until
// two looks a moment apart agree and `ready` holds for the picture; the event loop turns in
// between, for windows of this process. Null when that does not happen before the deadline.
template <class Grab, class Ready>
QImage settledPicture(Grab grab, Ready ready, QDeadlineTimer deadline = QDeadlineTimer(60000))
{
    QImage before = grab();
    while (!deadline.hasExpired()) {
        runEventsUntil([] { return false; }, QDeadlineTimer(300));
        QImage now = grab();
        if (!now.isNull() && now == before && ready(now))
            return now;
        before = std::move(now);
    }
    return {};
}

template <class Grab>
QImage settledPicture(Grab grab, QDeadlineTimer deadline = QDeadlineTimer(60000))
{
    return settledPicture(grab, [](const QImage &) { return true; }, deadline);
}
