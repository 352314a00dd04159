/*
 * Keeps the texts already written in a process-wide set under a mutex, so when threads bring the
 * same new message together, one of them prints it.
 */
#include "Platform/System/WarnOnce.h"

#include <QDebug>
#include <QSet>

#include <mutex>

namespace Platform {

void warnOnce(const QString &message)
{
    static std::mutex lock;
    static QSet<QString> said;
    {
        const std::lock_guard guard(lock);
        if (said.contains(message))
            return;
        said.insert(message);
    }
    // Written after the lock is released, so a message handler that calls warnOnce itself does not
    // deadlock.
    qWarning().noquote() << message;
}

} // namespace Platform
