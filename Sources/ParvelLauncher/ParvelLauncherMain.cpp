#include "ParvelLauncher/ParvelLauncherMain.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelLauncher/CloneSessionBus.h"
#include "ParvelLauncher/LauncherArguments.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherModules.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Platform/X11/WindowFocus.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ParvelLauncherMain {
namespace {

using namespace Qt::StringLiterals;

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The configuration of this start: the bundle's, else the file after "--config".
std::optional<CloneLaunchConfig> loadConfig(const LauncherArguments &arguments, QString *reason)
{
    if (const std::optional<QString> bundled = LauncherConfig::bundleConfigPath()) {
        try {
            return LauncherConfig::read(*bundled);
        } catch (const LauncherConfigError &error) {
            *reason = error.message();
        }
    }
    if (!arguments.configPath) {
        if (reason->isEmpty())
            *reason = vantoText(QStringLiteral("This launcher's bundle has no clone-config.json and no --config <path> was given."),
                                QStringLiteral("Bu başlatıcının paketinde clone-config.json yok ve --config <yol> verilmedi."));
        return std::nullopt;
    }
    try {
        return LauncherConfig::read(*arguments.configPath);
    } catch (const LauncherConfigError &error) {
        *reason = error.message();
        return std::nullopt;
    }
}

enum class InPlaceOutcome { fallBack, refused, alreadyRunning };

// Whether one of the documents is no launcher option: a start that opens something.
bool opensDocuments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "-psn_", 5) != 0)
            return true;
    return false;
}

// Becomes the application in place: the profile prepared, the plan's variables set in this
// process, the record naming this process, then the application's own executable. Returns
// only when that could not be done: to go on as an ordinary clone, or to end (a clone whose
// plan cannot be made never runs unisolated against the real home; `refusal` says why).
InPlaceOutcome execInPlaceAndNeverReturn(const CloneLaunchConfig &config, const QString &executableName, int argc,
                                         char **argv, QString *refusal)
{
    if (!Platform::Bundle::isPlainExecutableName(executableName)) {
        *refusal = LauncherLanguage::outsideTheBundle(executableName);
        return InPlaceOutcome::refused;
    }
    const Platform::Bundle bundle = Platform::Bundle::main();
    const QString executable = bundle.contentsPath() + QStringLiteral("/MacOS/") + executableName;
    const QFileInfo info(executable);
    const QString resolved = info.exists() ? Platform::resolvedPath(executable) : QString();
    // A Contents/MacOS, or an executable, that is a link to somewhere else would run a program
    // outside any bundle.
    if (info.exists() && !resolved.startsWith(Platform::resolvedPath(bundle.path()) + QLatin1Char('/'))) {
        *refusal = LauncherLanguage::outsideTheBundle(executableName);
        return InPlaceOutcome::refused;
    }
    if (!info.isFile() || !info.isExecutable() || resolved == Platform::Bundle::executablePathOfProcess())
        return InPlaceOutcome::fallBack;
    if (config.profileDirectoryPath.trimmed().isEmpty()) {
        *refusal = LauncherLanguage::notStartedWithoutProfileFolder();
        return InPlaceOutcome::refused;
    }
    // One launch at a time prepares the profile (another would find it half made and refuse
    // it) and decides whether the clone runs: a launch without documents while it runs starts
    // nothing and brings the running program forward (the one the profile has); one with
    // documents runs them as the desktop would, and what it starts carries the clone's key.
    const QString runtime = LauncherConfig::runtimeFolder(config);
    CloneProcessCoordinator::LaunchGate gate(config.cloneID, runtime);
    try {
        CloneProcessCoordinator::prepareProfileDirectory(config);
    } catch (const ParvelError &error) {
        // Someone's own folder: the clone would mix its data with it and a later erase empty it.
        *refusal = error.localizedDescription(VantoLanguage::current());
        return InPlaceOutcome::refused;
    } catch (const Platform::FileError &) {
        return InPlaceOutcome::fallBack;
    }
    CloneProcessCoordinator::LaunchPlan plan;
    try {
        plan = CloneProcessCoordinator::buildLaunchPlan(config, LauncherConfig::processEnvironment());
    } catch (const ParvelError &error) {
        *refusal = error.localizedDescription(VantoLanguage::current()) + u' ' + LauncherLanguage::notStartedWithoutIsolation();
        return InPlaceOutcome::refused;
    }
    if (const std::optional<QString> problem = plan.workingFolderProblem()) {
        *refusal = *problem;
        return InPlaceOutcome::refused;
    }
    if (!plan.refusedVariables.isEmpty())
        LauncherModules::logLine(refusedVariablesText(plan.refusedVariables, VantoLanguage::current()));
    if (!plan.replacedVariables.isEmpty())
        LauncherModules::logLine(replacedVariablesText(plan.replacedVariables, VantoLanguage::current()));
    LauncherConfig::passOnCloneKey(config);
    if (!opensDocuments(argc, argv)) {
        if (const CloneProcessCoordinator::CloneProcesses running =
                CloneProcessCoordinator::cloneProcesses(LauncherConfig::cloneOf(config), runtime);
            !running.isEmpty()) {
            Platform::WindowFocus::activateWindowsOf(running.all());
            return InPlaceOutcome::alreadyRunning;
        }
    }

    if (plan.ownSessionBus && !CloneSessionBus::startOrJoin(config, plan, refusal))
        return InPlaceOutcome::refused;

    // Announced on the user's bus, before the clone's own bus is this process's.
    CloneRuntimeRecord record;
    record.cloneID = config.cloneID;
    record.launcherPID = Platform::currentProcessID();
    record.childPID = record.launcherPID;
    record.startedAt = QDateTime::currentDateTimeUtc();
    // A second start of a running clone leaves the record of the first one alone.
    CloneProcessCoordinator::claimRuntimeRecord(record, runtime);
    if (plan.ownSessionBus) {
        qunsetenv("DBUS_STARTER_ADDRESS");
        qunsetenv("DBUS_STARTER_BUS_TYPE");
    }
    for (auto it = plan.environmentOverrides.begin(); it != plan.environmentOverrides.end(); ++it)
        qputenv(it.key().toLocal8Bit(), it.value().toLocal8Bit());

    // The documents go as the bytes they came as (a name need not be UTF-8); one that names a
    // file here by a relative path is made whole before the working folder changes. A copy
    // made from a desktop entry reads them apart from the clone's arguments.
    const QByteArray currentFolder = QFile::encodeName(QDir::currentPath());
    std::vector<QByteArray> storage{QFile::encodeName(executable)};
    if (bundle.infoValue(QLatin1String(CloneProcessCoordinator::documentsApartInfoKey)).toBool())
        storage.push_back(QByteArray(CloneProcessCoordinator::entryArgumentsOption) + QByteArray::number(plan.arguments.size()));
    for (const QString &argument : std::as_const(plan.arguments))
        storage.push_back(argument.toLocal8Bit());
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-psn_", 5) == 0)
            continue;
        const QByteArray document(argv[i]);
        const bool relative = !document.isEmpty() && !document.startsWith('/') &&
                              QUrl(QString::fromLocal8Bit(document)).scheme().size() < 2 &&
                              QFileInfo::exists(QFile::decodeName(currentFolder + '/' + document));
        storage.push_back(relative ? currentFolder + '/' + document : document);
    }
    if (!QDir::setCurrent(plan.workingDirectory)) {
        *refusal = QStringLiteral("Failed to change to directory “%1” (%2)").arg(plan.workingDirectory, QString::fromLocal8Bit(std::strerror(errno)));
        return InPlaceOutcome::refused;
    }
    std::vector<char *> vector;
    for (QByteArray &argument : storage)
        vector.push_back(argument.data());
    vector.push_back(nullptr);
    LauncherModules::startIsWatched();
    Platform::executeInPlace(executable, vector.data());
    LauncherModules::logLine(QStringLiteral("%1 could not be started: %2").arg(executable, QString::fromLocal8Bit(std::strerror(errno))));
    return InPlaceOutcome::fallBack;
}

// Sets the clone's own identity for this process and what it starts. A launcher started from
// inside another clone inherits that clone's identity, and its /proc environment, which tells
// whose process it is, shows it until the process starts afresh: then it starts itself once
// more. Returns unless it did.
void takeOwnIdentity(const CloneLaunchConfig &config, char **argv)
{
    const QByteArray id = Json::formatUuid(config.cloneID).toLatin1();
    const QByteArray name = config.displayName.toLocal8Bit();
    const auto inherited = [](const char *variable, const QByteArray &own) {
        return qEnvironmentVariableIsSet(variable) && qgetenv(variable) != own;
    };
    // A key shown as the launcher's own would make the launcher, still deciding whether to
    // start, a process of the clone: it starts afresh without one.
    const bool startAfresh = inherited(CloneProcessCoordinator::cloneIdentityVariable, id) ||
                             inherited(CloneProcessCoordinator::cloneNameVariable, name) ||
                             qEnvironmentVariableIsSet(CloneProcessCoordinator::cloneKeyVariable);
    qputenv(CloneProcessCoordinator::cloneIdentityVariable, id);
    qputenv(CloneProcessCoordinator::cloneNameVariable, name);
    qunsetenv(CloneProcessCoordinator::cloneKeyVariable);
    if (!startAfresh)
        return;
    Platform::executeInPlace(Platform::Bundle::executablePathOfProcess(), argv);
    LauncherModules::logLine(QStringLiteral("The launcher could not start itself with its clone's identity: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

// A web app's window and an application clone's proxy each run from a module of their own
// (the web engine; the session bus and the X server), loaded only here.
int runInModule(int argc, char **argv, const CloneLaunchConfig &config)
{
    const bool web = config.kind == CloneKind::webApp;
    QString error;
    const ParvelWebAppEntry entry = web ? LauncherModules::webApp(&error) : LauncherModules::applicationProxy(&error);
    if (!entry) {
        LauncherModules::failLaunch(config, LauncherLanguage::couldNotLaunch(config.displayName),
                                    LauncherLanguage::moduleNotLoaded(web, error));
        return 1;
    }
    return entry(argc, argv, Json::encodeCompact(config.toJson()).constData());
}

} // namespace

int main(int argc, char **argv)
{
    // The host of a clone's own session bus, started by a launcher of the clone.
    if (argc == 3 && std::strcmp(argv[1], CloneSessionBus::hostArgument) == 0) {
        QString error;
        const ParvelSessionBusEntry host = LauncherModules::sessionBusHost(&error);
        if (!host) {
            // The launcher that waits reads why.
            QFile failure(QFile::decodeName(argv[2]) + u'/' + QLatin1String(CloneSessionBus::failureName));
            if (failure.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                failure.write(error.toUtf8());
            return 1;
        }
        return host(argc, argv, argv[2]);
    }
    LauncherLanguage::usePacks();
    // Any Parvel program clears what killed creations, imports and exports left behind.
    WorkInProgress::removeAbandoned(ParvelStore(ParvelPaths::appSupportRoot()));
    // The in-place decision looks at the bundle's own configuration only.
    if (const std::optional<CloneLaunchConfig> bundled = LauncherConfig::readBundleConfig()) {
        const QString executableName = bundled->inPlaceExecutableName.value_or(QString());
        QString refusal;
        if (bundled->kind == CloneKind::appInstance && !executableName.isEmpty()) {
            switch (execInPlaceAndNeverReturn(*bundled, executableName, argc, argv, &refusal)) {
            case InPlaceOutcome::refused:
                LauncherModules::failLaunch(*bundled, LauncherLanguage::couldNotLaunch(bundled->displayName), refusal);
                return 1;
            case InPlaceOutcome::alreadyRunning:
                return 0;
            case InPlaceOutcome::fallBack:
                break;
            }
        }
    }
    const LauncherArguments arguments = LauncherArguments::parse(argumentList(argc, argv));
    QString reason;
    const std::optional<CloneLaunchConfig> config = loadConfig(arguments, &reason);
    if (!config) {
        LauncherModules::logLine(reason);
        LauncherModules::showAlert(LauncherLanguage::configurationMissing(), LauncherLanguage::configurationUnreadable());
        return 1;
    }
    takeOwnIdentity(*config, argv);
    return runInModule(argc, argv, *config);
}

} // namespace ParvelLauncherMain
