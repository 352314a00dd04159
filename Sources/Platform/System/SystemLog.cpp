#include "Platform/System/SystemLog.h"

#include <QMutex>

#include <syslog.h>

namespace Platform {
namespace {

// openlog() keeps one identifier per process; writers take turns setting theirs.
QMutex syslogLock;

int priority(SystemLog::Type type)
{
    switch (type) {
    case SystemLog::Type::Debug: return LOG_DEBUG;
    case SystemLog::Type::Info: return LOG_INFO;
    case SystemLog::Type::Error: return LOG_ERR;
    }
    return LOG_INFO;
}

} // namespace

SystemLog::SystemLog(const QString &subsystem)
    : m_identifier(subsystem.toUtf8())
{
}

void SystemLog::write(Type type, const QString &message) const
{
    const int level = priority(type);
    QMutexLocker locker(&syslogLock);
    if (!(setlogmask(0) & LOG_MASK(level)))
        return;
    openlog(m_identifier.constData(), LOG_PID, LOG_USER);
    syslog(level, "%s", message.toUtf8().constData());
    // closelog() forgets the identifier, which lives only as long as this handle.
    closelog();
}

} // namespace Platform
