#include "Support/TestDesktop.h"

#include "Platform/Desktop/Dock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace TestDesktop {

void install()
{
    qputenv("PATH", QByteArray(PARVEL_TEST_DESKTOP_DIR) + ':' + qgetenv("PATH"));
    if (qEnvironmentVariableIsEmpty("GSETTINGS_SCHEMA_DIR"))
        qputenv("GSETTINGS_SCHEMA_DIR", PARVEL_TEST_DESKTOP_DIR "/schemas");
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "keyfile");
}

QString schemaFolder() { return QStringLiteral(PARVEL_TEST_DESKTOP_DIR "/schemas"); }

QStringList favorites()
{
    return Platform::Dock::current().favorites().value_or(QStringList{QStringLiteral("unreadable")});
}

OpenerLog::OpenerLog() : m_saved(qgetenv("PARVEL_TEST_OPENER_LOG"))
{
    qputenv("PARVEL_TEST_OPENER_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))));
}

OpenerLog::~OpenerLog()
{
    if (m_saved.isEmpty())
        qunsetenv("PARVEL_TEST_OPENER_LOG");
    else
        qputenv("PARVEL_TEST_OPENER_LOG", m_saved);
}

QStringList OpenerLog::opened(int count, int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    QStringList lines;
    do {
        QFile file(m_dir.filePath(QStringLiteral("opened")));
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= count)
                return lines;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return lines;
}

} // namespace TestDesktop
