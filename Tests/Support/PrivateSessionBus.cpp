/*
 * Starts a dbus-daemon, reads the address it prints and, if announced, publishes it in the
 * environment. An empty address means failure, and the environment then stays untouched.
 */
#include "Support/PrivateSessionBus.h"

PrivateSessionBus::PrivateSessionBus(Announce announce) : m_announced(announce == Announce::inEnvironment)
{
    if (m_announced && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        m_saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The tests' session settings: none of the machine's services (a file manager, say) starts here.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" PARVEL_SOURCE_DIR "/Tests/Support/Desktop/session-bus.conf"),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // Waits for a whole line, since the address may arrive in pieces; ten seconds without output
    // end the loop.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    if (m_announced && !m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    // A value is saved only by an announced bus, so an unannounced one changes nothing here.
    if (m_saved)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *m_saved);
    else if (m_announced)
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Five seconds to end by itself, then it is killed.
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}
