#include "ParvelLauncher/CloneSessionBus.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cctype>
#include <csignal>

using namespace Qt::StringLiterals;

namespace CloneSessionBus {
namespace {

// How long a new bus may take to come up (the daemon, the relay's names, the keyring) on a
// busy machine before the launch gives up.
constexpr int kStartLimitMs = 30000;
constexpr int kPollMs = 10;

QString inBus(const QString &folder, const char *name)
{
    return folder + u'/' + QLatin1String(name);
}

// The host that serves the folder, when one runs: it said it is ready, it still runs, and it
// is the host of this folder (an identifier can be another process's by now).
std::optional<qint32> runningHost(const QString &folder)
{
    const std::optional<QByteArray> ready = Platform::readSmallRegularFile(inBus(folder, readyName), 64);
    bool ok = false;
    const qint32 pid = ready ? ready->trimmed().toInt(&ok) : 0;
    if (!ok || !Platform::isProcessAlive(pid) || !Platform::fileStatus(inBus(folder, socketName)))
        return std::nullopt;
    const QList<QByteArray> arguments = Platform::processArguments(pid);
    if (!arguments.contains(QByteArray(hostArgument)) || !arguments.contains(QFile::encodeName(folder)))
        return std::nullopt;
    return pid;
}

void markLauncher(const QString &folder)
{
    // A launcher that starts its application again has marked the bus already.
    const QString mark = folder + u'/' + QLatin1String(launcherPrefix) + QString::number(Platform::currentProcessID());
    if (!Platform::existsAt(mark))
        Platform::createEmptyFile(mark, Platform::Access::ownerOnly);
}

QString failureOf(const QString &folder)
{
    const std::optional<QByteArray> said = Platform::readSmallRegularFile(inBus(folder, failureName), 16 * 1024);
    return said && !said->trimmed().isEmpty() ? QString::fromUtf8(said->trimmed()) : u"it ended while starting"_s;
}

// Starts the host and waits until it is ready; the reason when it is not.
std::optional<QString> startHost(const CloneLaunchConfig &config, const QString &folder, const HostSettings &settings)
{
    Platform::writeFileAtomically(inBus(folder, settingsName), QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact),
                                  Platform::Access::ownerOnly, Platform::Durability::unsynced);
    markLauncher(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString id = Json::formatUuid(config.cloneID);
    environment.insert(QString::fromLatin1(CloneProcessCoordinator::cloneIdentityVariable), id);
    environment.insert(QString::fromLatin1(CloneProcessCoordinator::cloneNameVariable), config.displayName);
    environment.insert(QString::fromLatin1(CloneProcessCoordinator::sessionBusServiceVariable), id);
    QProcess host;
    host.setProgram(Platform::Bundle::executablePathOfProcess());
    host.setArguments({QLatin1String(hostArgument), folder});
    host.setProcessEnvironment(environment);
    host.setWorkingDirectory(u"/"_s);
    // The launch log reads the launcher's standard error until every writer has gone: the
    // host, which outlives the launcher, must not be one.
    host.setStandardInputFile(QProcess::nullDevice());
    host.setStandardOutputFile(QProcess::nullDevice());
    host.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!host.startDetached(&pid))
        return host.errorString();
    const QDeadlineTimer deadline(kStartLimitMs);
    while (!QFile::exists(inBus(folder, readyName))) {
        if (!Platform::isProcessAlive(qint32(pid)))
            return failureOf(folder);
        if (deadline.hasExpired()) {
            Platform::sendSignal(qint32(pid), SIGKILL);
            return u"it did not come up within %1 seconds"_s.arg(kStartLimitMs / 1000);
        }
        QThread::msleep(kPollMs);
    }
    return std::nullopt;
}

} // namespace

QString socketAddress(const QString &path)
{
    // Bytes other than these are written %XX.
    QString escaped;
    for (const char byte : QFile::encodeName(path)) {
        const uchar c = uchar(byte);
        if (std::isalnum(c) || QByteArrayView("-_/.\\*").contains(char(c)))
            escaped += QChar(c);
        else
            escaped += u"%%1"_s.arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return u"unix:path="_s + escaped;
}

QString lockPath(const QUuid &cloneID, const QString &runtimeRoot)
{
    return ParvelPaths::sessionBusFolder(cloneID, runtimeRoot) + u".lock"_s;
}

QJsonObject HostSettings::toJson() const
{
    QJsonObject variables;
    for (auto it = environment.begin(); it != environment.end(); ++it)
        variables.insert(it.key(), it.value());
    return {{u"environment"_s, variables}, {u"ownKeyring"_s, ownKeyring}};
}

HostSettings HostSettings::fromJson(const QJsonObject &object)
{
    HostSettings settings;
    const QJsonObject variables = object.value(u"environment"_s).toObject();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        settings.environment.insert(it.key(), it.value().toString());
    settings.ownKeyring = object.value(u"ownKeyring"_s).toBool();
    return settings;
}

bool startOrJoin(const CloneLaunchConfig &config, CloneProcessCoordinator::LaunchPlan &plan, QString *failure)
{
    const QString root = LauncherConfig::runtimeFolder(config);
    const Platform::PrivateFolderCheck rootCheck = Platform::makePrivateFolder(root);
    if (!rootCheck.isPrivate) {
        *failure = LauncherLanguage::sessionBusNotStarted(root + u": "_s + rootCheck.problem);
        return false;
    }
    const QString folder = ParvelPaths::sessionBusFolder(config.cloneID, root);
    const QString address = socketAddress(inBus(folder, socketName));
    try {
        const Platform::FileLock lock(lockPath(config.cloneID, root));
        if (runningHost(folder)) {
            markLauncher(folder);
            plan.useSessionBus(address);
            return true;
        }
        // What a killed run left is the clone's own, in the user's private folder.
        QDir(folder).removeRecursively();
        Platform::createFolder(folder, 0700);

        HostSettings settings;
        settings.environment = plan.environment;
        const QString id = Json::formatUuid(config.cloneID);
        settings.environment.insert(QString::fromLatin1(CloneProcessCoordinator::sessionBusVariable), address);
        settings.environment.insert(QString::fromLatin1(CloneProcessCoordinator::sessionBusServiceVariable), id);
        settings.environment.insert(QString::fromLatin1(CloneProcessCoordinator::cloneIdentityVariable), id);
        settings.environment.insert(QString::fromLatin1(CloneProcessCoordinator::cloneNameVariable), config.displayName);
        settings.environment.remove(u"DBUS_STARTER_ADDRESS"_s);
        settings.environment.remove(u"DBUS_STARTER_BUS_TYPE"_s);
        // The keyring's control socket: the user's keyring keeps its own in the runtime folder.
        settings.environment.insert(u"GNOME_KEYRING_CONTROL"_s, folder + u"/keyring"_s);
        settings.ownKeyring = config.isolateHomeAndKeyring;
        if (const std::optional<QString> reason = startHost(config, folder, settings)) {
            QDir(folder).removeRecursively();
            *failure = LauncherLanguage::sessionBusNotStarted(*reason);
            return false;
        }
    } catch (const Platform::FileError &error) {
        *failure = LauncherLanguage::sessionBusNotStarted(QString::fromUtf8(error.what()));
        return false;
    }
    plan.useSessionBus(address);
    return true;
}

} // namespace CloneSessionBus
