/*
 * Runs a private D-Bus session bus for one clone and takes it down again once nothing of the clone
 * is left. start() reads the settings from the folder, brings up the daemon, the relays to the
 * user's bus and, if wanted, a keyring, and only then writes the ready file. From there look(),
 * watch() and end() form a loop: an exit or a quit request leads to a new count of the clone's
 * processes, and an empty count to the teardown. The folder holds the files shared with launchers,
 * and m_ending keeps the teardown from being entered twice.
 */
#include "ParvelLauncher/Proxy/CloneSessionBusHost.h"

#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/BusCall.h"
#include "Platform/Messaging/BusRelay.h"
#include "Platform/Messaging/StatusNotifierRelay.h"
#include "Platform/Processes/ProcessExitWatcher.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/QuitRequestListener.h"
#include "Platform/System/SecureRandom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Used twice in startDaemon(), for the process to start and again for it to listen, so a slow
// daemon can take up to 40 seconds.
constexpr int kDaemonStartMs = 20000;
constexpr int kKeyringStartMs = 15000;
// Applies to each single wait, not to the teardown as a whole.
constexpr int kEndWaitMs = 3000;
constexpr const char *kSecretService = "org.freedesktop.secrets";

// What the desktop must still hear from a clone with its own bus, and nothing more. The
// secret service goes too when the clone uses the user's keyring. Tray icons have a relay of
// their own (each icon needs a name of its own on the user's bus).
QList<Platform::BusRelay::Service> relayedServices(bool ownKeyring)
{
    QList<Platform::BusRelay::Service> services{
        {u"org.freedesktop.Notifications"_s, {u"org.freedesktop.Notifications"_s}},
        {u"org.freedesktop.ScreenSaver"_s, {u"org.freedesktop.ScreenSaver"_s}},
        {u"org.a11y.Bus"_s, {u"org.freedesktop.DBus.Properties"_s}},
    };
    // A bus name has one owner at a time, so with an own keyring the name is left free for the
    // daemon startKeyring() runs.
    if (!ownKeyring)
        services.append({QString::fromLatin1(kSecretService),
                         {u"org.freedesktop.Secret.Service"_s, u"org.freedesktop.Secret.Collection"_s,
                          u"org.freedesktop.Secret.Prompt"_s, u"org.freedesktop.DBus.Properties"_s}});
    return services;
}

QProcessEnvironment processEnvironment(const QMap<QString, QString> &variables)
{
    // Starts empty instead of from the host's environment: the child sees just what the map holds,
    // so the marker that busProcesses() looks for has to be in the map.
    QProcessEnvironment environment;
    for (auto it = variables.begin(); it != variables.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

void endWhenHostEnds(QProcess &process)
{
    // Runs in the child between fork and exec, so it must be set before start() and do only
    // async-signal-safe work.
    process.setChildProcessModifier([] { Platform::endWithParent(); });
}

// The processes that carry the clone's identity as the bus's own services: the daemon and
// what it started.
QList<qint32> busProcesses(const QByteArray &id)
{
    QList<qint32> found;
    const QHash<qint32, QByteArray> marked = Platform::ProcessTable::snapshot().environmentValues(CloneProcessCoordinator::sessionBusServiceVariable);
    // A process may have ended since the snapshot was taken, hence the second check. end() calls
    // this anew for each round, so its wait sees the list shrink.
    for (auto it = marked.begin(); it != marked.end(); ++it)
        if (it.value() == id && Platform::isProcessAlive(it.key()))
            found.append(it.key());
    return found;
}

} // namespace

CloneSessionBusHost::CloneSessionBusHost(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
}

CloneSessionBusHost::~CloneSessionBusHost() = default;

// Leaves the reason in the folder, readable by the owner only. A write that fails is ignored,
// since the caller's own result does not depend on it.
QString CloneSessionBusHost::fail(const QString &reason)
{
    try {
        Platform::writeFileAtomically(m_folder + u'/' + QLatin1String(CloneSessionBus::failureName), reason.toUtf8(),
                                      Platform::Access::ownerOnly, Platform::Durability::unsynced);
    } catch (const Platform::FileError &) {
    }
    return reason;
}

// Needs the settings file in the folder and the clone's UUID in this process's environment. Each
// failure leaves a reason through fail(), and those after the daemon's start also stop the daemon
// by hand, because end() is not connected to it yet.
bool CloneSessionBusHost::start()
{
    const std::optional<QByteArray> settings =
        Platform::readSmallRegularFile(m_folder + u'/' + QLatin1String(CloneSessionBus::settingsName), 4 * 1024 * 1024);
    const std::optional<QUuid> id = Json::parseUuid(qEnvironmentVariable(CloneProcessCoordinator::sessionBusServiceVariable));
    if (!settings || !id) {
        fail(u"its settings could not be read"_s);
        return false;
    }
    m_cloneID = *id;
    m_settings = CloneSessionBus::HostSettings::fromJson(QJsonDocument::fromJson(*settings).object());
    // The address is settled beforehand, not picked by the daemon: the daemon is told to listen on
    // it, and the same variable leads the processes started with these settings to it.
    m_address = m_settings.environment.value(QString::fromLatin1(CloneProcessCoordinator::sessionBusVariable));
    QString failure;
    if (!startDaemon(&failure)) {
        fail(failure);
        return false;
    }
    m_relay = std::make_unique<Platform::BusRelay>(m_address);
    if (!m_relay->relay(relayedServices(m_settings.ownKeyring), &failure)) {
        fail(failure);
        m_daemon.kill();
        m_daemon.waitForFinished(kEndWaitMs);
        return false;
    }
    // Tray icons: the user's tray watcher is the clone's too, each icon under a name of its own.
    m_trayRelay = std::make_unique<Platform::StatusNotifierRelay>(m_address, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    // Its second address comes from the host's own environment, so the host must be started with
    // the user's bus there and not the clone's.
    if (!m_trayRelay->start(&failure)) {
        fail(failure);
        m_daemon.kill();
        m_daemon.waitForFinished(kEndWaitMs);
        return false;
    }
    // Optional: startKeyring() reports nothing, and the clone gets its bus even when the keyring
    // did not start.
    if (m_settings.ownKeyring)
        startKeyring();
    try {
        Platform::writeFileAtomically(m_folder + u'/' + QLatin1String(CloneSessionBus::readyName),
                                      QByteArray::number(Platform::currentProcessID()), Platform::Access::ownerOnly,
                                      Platform::Durability::unsynced);
    } catch (const Platform::FileError &error) {
        fail(QString::fromUtf8(error.what()));
        m_daemon.kill();
        m_daemon.waitForFinished(kEndWaitMs);
        return false;
    }
    // Asked to end (a stop), it ends only once nothing of the clone is left: the program may
    // still be asking its user to save, and needs its bus for that.
    m_quitListener = new Platform::QuitRequestListener(this);
    connect(m_quitListener, &Platform::QuitRequestListener::quitRequested, this, &CloneSessionBusHost::look);
    // Goes to end() and not to look(): with the daemon gone there is no bus to keep, whatever
    // still runs of the clone.
    connect(&m_daemon, &QProcess::finished, this, &CloneSessionBusHost::end);
    // Sets the first exit watchers, without which the clone's end would go unnoticed. A launcher
    // that wants the bus must have its file in the folder by now to be counted.
    look();
    return true;
}

bool CloneSessionBusHost::startDaemon(QString *failure)
{
    const QString program = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (program.isEmpty()) {
        *failure = u"dbus-daemon is not installed"_s;
        return false;
    }
    m_daemon.setProgram(program);
    // --nofork keeps the daemon a direct child, so the state and exit of m_daemon are those of the
    // bus itself. --print-address=1 writes to standard output, which the loop below reads.
    m_daemon.setArguments({u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--address="_s + m_address, u"--print-address=1"_s});
    m_daemon.setProcessEnvironment(processEnvironment(m_settings.environment));
    m_daemon.setWorkingDirectory(u"/"_s);
    m_daemon.setStandardInputFile(QProcess::nullDevice());
    endWhenHostEnds(m_daemon);
    m_daemon.start();
    if (!m_daemon.waitForStarted(kDaemonStartMs)) {
        *failure = program + u": "_s + m_daemon.errorString();
        return false;
    }
    // It prints its address once it listens.
    const QDeadlineTimer deadline(kDaemonStartMs);
    // All rounds share one deadline: if the first wait takes 5000 ms, the next gets about 15000.
    // Output without a line end goes round again, and the lower bound of 1 keeps a deadline that
    // runs out between the two checks from giving a wait of 0.
    while (!m_daemon.canReadLine()) {
        if (m_daemon.state() == QProcess::NotRunning || deadline.hasExpired() ||
            !m_daemon.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            const QString said = QString::fromLocal8Bit(m_daemon.readAllStandardError()).trimmed();
            m_daemon.kill();
            m_daemon.waitForFinished(kEndWaitMs);
            *failure = program + u": "_s + (said.isEmpty() ? u"it did not start listening"_s : said);
            return false;
        }
    }
    // The text is dropped because m_address is already known; only its arrival mattered.
    m_daemon.readAllStandardOutput();
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    return true;
}

void CloneSessionBusHost::startKeyring()
{
    // The clone's own keyring in its home, unlocked with a password kept beside it (only the
    // user can read it, as the rest of the clone's home): nothing asks for it at each start.
    const QString program = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
    const QString dataHome = m_settings.environment.value(u"XDG_DATA_HOME"_s);
    if (program.isEmpty() || dataHome.isEmpty())
        return;
    const QString keyrings = dataHome + u"/keyrings"_s;
    const QString passwordFile = keyrings + u"/.parvel-login"_s;
    QByteArray password;
    try {
        Platform::createFolders(keyrings, Platform::Access::ownerOnly);
        password = Platform::readSmallRegularFile(passwordFile, 1024).value_or(QByteArray()).trimmed();
        // Missing and blank files both lead to a new password, 24 random bytes written as 48 hex
        // digits. Keep the file with the keyrings: those locked with the old password do not open
        // with a new one.
        if (password.isEmpty()) {
            password = Platform::secureRandomBytes(24).value_or(QByteArray()).toHex();
            if (password.isEmpty())
                return;
            // Stored before the keyring daemon first uses it. If this fails the daemon is not
            // started, so no keyring is made with a password nobody has.
            Platform::writeFileAtomically(passwordFile, password, Platform::Access::ownerOnly);
        }
    } catch (const Platform::FileError &) {
        return;
    }
    m_keyring.setProgram(program);
    m_keyring.setArguments({u"--foreground"_s, u"--components=secrets"_s, u"--unlock"_s,
                            u"--control-directory="_s + m_settings.environment.value(u"GNOME_KEYRING_CONTROL"_s)});
    m_keyring.setProcessEnvironment(processEnvironment(m_settings.environment));
    m_keyring.setWorkingDirectory(u"/"_s);
    m_keyring.setStandardOutputFile(QProcess::nullDevice());
    m_keyring.setStandardErrorFile(QProcess::nullDevice());
    endWhenHostEnds(m_keyring);
    m_keyring.start();
    if (!m_keyring.waitForStarted(kKeyringStartMs))
        return;
    // Written without a line end, which the daemon would take as part of the password.
    m_keyring.write(password);
    // The daemon reads the password up to the end of its input, so it would go on waiting if the
    // channel stayed open.
    m_keyring.closeWriteChannel();
    // QProcess only buffers the write, and no event loop runs during start() to send it.
    m_keyring.waitForBytesWritten(kKeyringStartMs);
    // The program may ask for a secret at once: the keyring answers before the bus is ready.
    Platform::waitForService(m_address, QString::fromLatin1(kSecretService), QDeadlineTimer(kKeyringStartMs),
                             [this] { return m_keyring.state() == QProcess::Running; });
}

// Joins two sources: the launchers that left a file named with their pid, and the processes whose
// environment carries the clone's identity. Files of launchers that have ended are deleted on the
// way, so they cannot hold the bus.
QSet<qint32> CloneSessionBusHost::cloneProcesses() const
{
    QSet<qint32> clone;
    const QString prefix = QLatin1String(CloneSessionBus::launcherPrefix);
    for (const QString &entry : QDir(m_folder).entryList({prefix + u'*'}, QDir::Files)) {
        const qint32 pid = entry.mid(prefix.size()).toInt();
        if (Platform::isProcessAlive(pid))
            clone.insert(pid);
        else
            QFile::remove(m_folder + u'/' + entry);
    }
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QHash<qint32, QByteArray> identities = table.environmentValues(CloneProcessCoordinator::cloneIdentityVariable);
    const QHash<qint32, QByteArray> services = table.environmentValues(CloneProcessCoordinator::sessionBusServiceVariable);
    const QByteArray id = Json::formatUuid(m_cloneID).toLatin1();
    // A process with the service marker is left out whatever the marker's value, or the bus would
    // keep itself alive. With pid 500 carrying both variables and pid 600 only the identity, just
    // 600 counts.
    for (auto it = identities.begin(); it != identities.end(); ++it)
        if (it.value() == id && !services.contains(it.key()) && Platform::isProcessAlive(it.key()))
            clone.insert(it.key());
    return clone;
}

void CloneSessionBusHost::look()
{
    if (m_ending)
        return;
    // Counted afresh each time, because a process that ended may have started others that have no
    // watcher yet.
    const QSet<qint32> clone = cloneProcesses();
    if (clone.isEmpty()) {
        end();
        return;
    }
    watch(clone);
}

void CloneSessionBusHost::watch(const QSet<qint32> &clone)
{
    for (const qint32 pid : clone) {
        // Repeated looks pass the same pids again; one that has a watcher keeps it and gets no
        // second.
        if (m_watched.value(pid))
            continue;
        auto *watcher = new Platform::ProcessExitWatcher(pid, this);
        m_watched.insert(pid, watcher);
        connect(watcher, &Platform::ProcessExitWatcher::exited, this, [this, pid, watcher] {
            // Has to come before look(): if the pid is in use again, a leftover entry would make
            // watch() skip the new process.
            m_watched.remove(pid);
            watcher->deleteLater();
            look();
        });
    }
}

void CloneSessionBusHost::end()
{
    if (m_ending)
        return;
    m_ending = true;
    try {
        // A launcher that joins waits until the bus has gone, or finds it still wanted.
        const Platform::FileLock lock(m_folder + u".lock"_s);
        // Counted again under the lock, as a launcher may have joined since look() found nothing.
        // If so, the teardown is called off and the newcomer watched. A daemon that is no longer
        // running skips this, as its bus cannot be kept.
        if (m_daemon.state() == QProcess::Running) {
            if (const QSet<qint32> clone = cloneProcesses(); !clone.isEmpty()) {
                m_ending = false;
                watch(clone);
                return;
            }
        }
        // Removed before anything stops, so the folder does not announce a bus that is half down.
        QFile::remove(m_folder + u'/' + QLatin1String(CloneSessionBus::readyName));
        m_trayRelay.reset();
        m_relay.reset();
        // Otherwise the stop below would report back to end() through finished.
        disconnect(&m_daemon, nullptr, this, nullptr);
        // The keyring goes first, while its bus still runs. One that was never started is skipped;
        // a process that ignores both requests costs two waits, 6 seconds.
        for (QProcess *process : {&m_keyring, &m_daemon}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(kEndWaitMs)) {
                process->kill();
                process->waitForFinished(kEndWaitMs);
            }
        }
        // What the bus started ends with it; what does not is ended.
        const QByteArray id = Json::formatUuid(m_cloneID).toLatin1();
        // Services the daemon started are not children of this host, so they are found by their
        // marker and signalled by pid.
        for (const qint32 pid : busProcesses(id))
            Platform::sendSignal(pid, SIGTERM);
        const QDeadlineTimer deadline(kEndWaitMs);
        while (!busProcesses(id).isEmpty() && !deadline.hasExpired())
            QThread::msleep(20);
        // Listed again, so that only what outlasted the wait is killed.
        for (const qint32 pid : busProcesses(id))
            Platform::sendSignal(pid, SIGKILL);
        // The lock file lies beside the folder, not in it, so the lock is still held while the
        // folder goes.
        QDir(m_folder).removeRecursively();
    } catch (const Platform::FileError &) {
    }
    // A FileError from the steps above is dropped and still leads here; only a bus found still
    // wanted returns earlier and keeps the host running.
    QCoreApplication::quit();
}
