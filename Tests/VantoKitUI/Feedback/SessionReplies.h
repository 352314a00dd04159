#pragma once

#include <QCoreApplication>
#include <QThreadPool>

// Notes are sent on the shared thread pool: a test waits there for a request whose sender
// has gone, then lets any completion that is still queued run.
class SessionReplies {
public:
    bool waitForAll()
    {
        const bool done = QThreadPool::globalInstance()->waitForDone(60000);
        QCoreApplication::processEvents();
        return done;
    }
};
