/*
 * Builds an isolated keyring in layers: temporary home and runtime folder, then environment, then
 * private bus, then the daemon, each inheriting what was set before it. The daemon's process id,
 * asked of the bus, marks success; the early returns leave it at 0. Teardown runs the other way:
 * the bus goes first, the daemon is waited for, and only then are the variables put back. The two
 * client calls afterwards work through the same bus.
 */
#include "Support/PrivateKeyring.h"

#include "Support/TestProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QProcess>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Gone, or a zombie that nobody reaps.
bool hasEnded(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end: in "42 (a) b) Z 1" the state is two characters after the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

PrivateKeyring::PrivateKeyring()
{
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setVariable("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    // Unset before the bus starts, because the bus and all it launches inherit this environment.
    setVariable("DISPLAY", std::nullopt);
    setVariable("WAYLAND_DISPLAY", std::nullopt);
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->isRunning())
        return;

    QProcess daemon;
    daemon.start(u"gnome-keyring-daemon"_s, {u"--unlock"_s, u"--components=secrets"_s});
    // The password line: an empty standard input would leave the keyring locked.
    daemon.write("ci\n");
    daemon.closeWriteChannel();
    // The started process exits once a background daemon has taken over, so QProcess cannot tell
    // that daemon's id.
    if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0)
        return;

    const QString connectionName = u"keyring-"_s + m_runtime.path();
    {
        // The inner block destroys the connection and interface objects before the name is
        // disconnected below.
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), connectionName);
        QDBusInterface daemonBus(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, bus);
        eventually([&] {
            const QDBusReply<uint> pid = daemonBus.call(u"GetConnectionUnixProcessID"_s, u"org.freedesktop.secrets"_s);
            // The call fails until someone owns the secrets name; 0 then makes the loop ask again,
            // and stays if time runs out.
            m_daemonPid = pid.isValid() ? qint64(pid.value()) : 0;
            return m_daemonPid > 0;
        });
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

PrivateKeyring::~PrivateKeyring()
{
    m_bus.reset();
    // SIGKILL is only the fallback for a daemon that outlives its bus.
    if (m_daemonPid > 0 && !eventually([&] { return hasEnded(m_daemonPid); }))
        ::kill(pid_t(m_daemonPid), SIGKILL);
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void PrivateKeyring::setVariable(const char *name, const std::optional<QByteArray> &value)
{
    // Inserting replaces an earlier entry, so call this once per variable, or the original value
    // is lost.
    m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

QByteArray PrivateKeyring::secretTool(const QStringList &arguments, const QByteArray &input, int *exitCode) const
{
    QProcess tool;
    tool.start(u"secret-tool"_s, arguments);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(20000);
    if (exitCode)
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

bool PrivateKeyring::lockDefaultCollection() const
{
    const QString connectionName = u"keyring-lock-"_s + m_runtime.path();
    bool locked = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), connectionName);
        QDBusInterface service(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                               u"org.freedesktop.Secret.Service"_s, bus);
        const QDBusReply<QDBusObjectPath> alias = service.call(u"ReadAlias"_s, u"default"_s);
        // An unreadable alias or an error reply leaves the result false.
        if (alias.isValid())
            locked = service.call(u"Lock"_s, QVariant::fromValue(QList<QDBusObjectPath>{alias.value()})).type() ==
                     QDBusMessage::ReplyMessage;
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return locked;
}
