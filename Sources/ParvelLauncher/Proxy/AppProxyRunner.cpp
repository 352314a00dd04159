#include "ParvelLauncher/Proxy/AppProxyRunner.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "ParvelLauncher/CloneSessionBus.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "ParvelLauncher/LauncherModules.h"
#include "Platform/Desktop/FreedesktopApplication.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/FileError.h"
#include "Platform/Processes/ProcessExitWatcher.h"
#include "Platform/Processes/Processes.h"
#include "Platform/X11/WindowClose.h"
#include "Platform/X11/WindowFocus.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void bringForward(qint32 pid)
{
    Platform::WindowFocus::activateWindowsOf(pid);
}

} // namespace

AppProxyRunner::AppProxyRunner(CloneLaunchConfig config, bool stayResident, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_stayResident(stayResident)
{
}

AppProxyRunner::~AppProxyRunner() = default;

bool AppProxyRunner::isRunning(const std::optional<Child> &child)
{
    return child && child->pid > 0 && !(child->watcher && child->watcher->hasExited()) &&
           Platform::isProcessAlive(child->pid);
}

std::optional<qint32> AppProxyRunner::liveChild() const
{
    if (isRunning(m_childRunningApp))
        return m_childRunningApp->pid;
    if (isRunning(m_fallbackChildProcess))
        return m_fallbackChildProcess->pid;
    return std::nullopt;
}

void AppProxyRunner::start(const QStringList &initialOpenURLs)
{
    // Without a profile folder the plan would point the application at folders in "/".
    if (m_config.profileDirectoryPath.trimmed().isEmpty()) {
        presentLaunchError(LauncherLanguage::noProfileFolder());
        return;
    }
    // One launch at a time prepares the profile (another would find it half made and refuse it)
    // and decides whether the clone runs, and holds the others back until what it started is
    // recorded: a launch without documents while the clone runs brings it forward and starts
    // nothing; one with documents runs them as the desktop would (a program that keeps one
    // instance hands them to it), and what it starts carries the clone's key.
    const QString runtime = LauncherConfig::runtimeFolder(m_config);
    m_gate = std::make_unique<CloneProcessCoordinator::LaunchGate>(m_config.cloneID, runtime);
    try {
        CloneProcessCoordinator::prepareProfileDirectory(m_config);
    } catch (const ParvelError &error) {
        presentLaunchError(error.localizedDescription(VantoLanguage::current()));
        return;
    } catch (const Platform::FileError &error) {
        presentLaunchError(QString::fromUtf8(error.what()));
        return;
    }
    LauncherConfig::passOnCloneKey(m_config);
    if (const CloneProcessCoordinator::CloneProcesses running =
            CloneProcessCoordinator::cloneProcesses(LauncherConfig::cloneOf(m_config), runtime);
        !running.isEmpty()) {
        if (initialOpenURLs.isEmpty()) {
            m_gate.reset();
            Platform::WindowFocus::activateWindowsOf(running.all());
            QTimer::singleShot(0, this, &AppProxyRunner::terminationRequested);
            return;
        }
        m_documentsOnly = true;
    }
    QPointer<AppProxyRunner> self(this);
    QTimer::singleShot(0, this, [self, initialOpenURLs] {
        if (self)
            self->launchTargetInstance(initialOpenURLs);
    });
}

void AppProxyRunner::presentLaunchError(const QString &description)
{
    m_gate.reset();
    // Left for the one who opened the launcher now, not once the alert is up.
    LauncherModules::noteLaunchFailure(m_config, LauncherLanguage::couldNotLaunch(m_config.displayName), description);
    emit launchFailed(LauncherLanguage::couldNotLaunch(m_config.displayName), description);
    emit terminationRequested();
}

std::optional<CloneProcessCoordinator::LaunchPlan> AppProxyRunner::planOnClonesBus(QString *failure)
{
    CloneProcessCoordinator::LaunchPlan plan;
    try {
        plan = CloneProcessCoordinator::buildLaunchPlan(m_config, LauncherConfig::processEnvironment());
    } catch (const ParvelError &error) {
        *failure = error.localizedDescription(VantoLanguage::current());
        return std::nullopt;
    }
    if (const std::optional<QString> problem = plan.workingFolderProblem()) {
        *failure = *problem;
        return std::nullopt;
    }
    if (plan.ownSessionBus) {
        if (!CloneSessionBus::startOrJoin(m_config, plan, failure))
            return std::nullopt;
        m_sessionBusAddress = plan.environmentOverrides.value(QString::fromLatin1(CloneProcessCoordinator::sessionBusVariable));
    }
    return plan;
}

void AppProxyRunner::launchTargetInstance(const QStringList &extraOpenURLs)
{
    // Held until what this starts is recorded.
    const auto openGate = qScopeGuard([this] { m_gate.reset(); });
    QString failure;
    const std::optional<CloneProcessCoordinator::LaunchPlan> planned = planOnClonesBus(&failure);
    if (!planned) {
        presentLaunchError(failure);
        return;
    }
    const CloneProcessCoordinator::LaunchPlan &plan = *planned;
    if (!plan.refusedVariables.isEmpty())
        std::fprintf(stderr, "parvel-launcher: %s\n",
                     refusedVariablesText(plan.refusedVariables, VantoLanguage::current()).toLocal8Bit().constData());
    if (!plan.replacedVariables.isEmpty())
        std::fprintf(stderr, "parvel-launcher: %s\n",
                     replacedVariablesText(plan.replacedVariables, VantoLanguage::current()).toLocal8Bit().constData());
    qint32 pid = 0;
    try {
        pid = Platform::ApplicationLauncher::openAsNewInstance(plan.targetAppPath, plan.argumentsWithDocuments(extraOpenURLs),
                                                              plan.environmentOverrides, {}, plan.workingDirectory)
                  .pid;
    } catch (const Platform::ApplicationLaunchError &) {
        spawnViaDirectProcess(plan);
        return;
    }
    if (m_stayResident && !m_documentsOnly) {
        watch(m_childRunningApp, pid);
        writeRecord(Platform::currentProcessID(), pid > 0 ? std::optional<qint32>(pid) : std::nullopt);
        if (!isRunning(m_childRunningApp)) {
            m_childRunningApp.reset();
            handleChildTermination();
        }
        return;
    }
    m_childRunningApp = Child{pid, nullptr};
    if (pid > 0)
        writeRecord(pid, pid);
    QTimer::singleShot(workspaceQuitDelay, this, &AppProxyRunner::terminationRequested);
}

void AppProxyRunner::spawnViaDirectProcess(const CloneProcessCoordinator::LaunchPlan &plan)
{
    // The system-open strategy hands the bundle to the platform's opener; here the bundle's
    // own executable is that opener's result.
    QString program = plan.executablePath;
    if (plan.usesSystemOpen) {
        const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(plan.targetAppPath);
        program = bundle ? bundle->executablePath() : QString();
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(plan.arguments);
    process.setWorkingDirectory(plan.workingDirectory);
    QProcessEnvironment environment;
    for (auto it = plan.environment.begin(); it != plan.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (program.isEmpty() || !process.startDetached(&pid)) {
        const QString application = program.isEmpty() ? plan.targetAppPath : program;
        presentLaunchError(LauncherLanguage::applicationNotStarted(application, process.errorString()));
        return;
    }
    if (m_stayResident && !m_documentsOnly) {
        watch(m_fallbackChildProcess, qint32(pid));
        writeRecord(Platform::currentProcessID(), qint32(pid));
        return;
    }
    m_fallbackChildProcess = Child{qint32(pid), nullptr};
    writeRecord(qint32(pid), qint32(pid));
    QTimer::singleShot(directQuitDelay, this, &AppProxyRunner::terminationRequested);
}

void AppProxyRunner::watch(std::optional<Child> &slot, qint32 pid)
{
    if (slot && slot->watcher)
        slot->watcher->deleteLater();
    auto *watcher = new Platform::ProcessExitWatcher(pid, this);
    slot = Child{pid, watcher};
    connect(watcher, &Platform::ProcessExitWatcher::exited, this, [this, watcher] {
        watcher->deleteLater();
        for (std::optional<Child> *tracked : {&m_childRunningApp, &m_fallbackChildProcess}) {
            if (*tracked && (*tracked)->watcher == watcher) {
                tracked->reset();
                handleChildTermination();
                return;
            }
        }
    });
}

void AppProxyRunner::forwardOpenedURLs(const QStringList &urls)
{
    if (urls.isEmpty())
        return;
    QPointer<AppProxyRunner> self(this);
    QTimer::singleShot(0, this, [self, urls] {
        if (self)
            self->openWithApplication(urls);
    });
}

void AppProxyRunner::openWithApplication(const QStringList &urls)
{
    // The running application takes them through the desktop's interface, where it has one.
    if (const std::optional<qint32> child = liveChild();
        child && Platform::FreedesktopApplication::open(*child, urls, m_sessionBusAddress))
        return;
    qint32 pid = 0;
    QString failure;
    const std::optional<CloneProcessCoordinator::LaunchPlan> plan = planOnClonesBus(&failure);
    if (!plan)
        return;
    try {
        // An application that keeps one instance per profile hands them from this start to the
        // running one and ends it; one that does not runs on, and ends with the launcher.
        pid = Platform::ApplicationLauncher::openAsNewInstance(plan->targetAppPath, plan->argumentsWithDocuments(urls),
                                                               plan->environmentOverrides, {}, plan->workingDirectory)
                  .pid;
    } catch (const Platform::ApplicationLaunchError &) {
        return;
    }
    auto *watcher = new Platform::ProcessExitWatcher(pid, this);
    connect(watcher, &Platform::ProcessExitWatcher::exited, watcher, &QObject::deleteLater);
    m_openingStarts.removeIf([](const QPointer<Platform::ProcessExitWatcher> &start) { return start.isNull(); });
    m_openingStarts.append(watcher);
}

void AppProxyRunner::focusOrRelaunchChild()
{
    if (isRunning(m_childRunningApp)) {
        bringForward(m_childRunningApp->pid);
        return;
    }
    if (isRunning(m_fallbackChildProcess)) {
        bringForward(m_fallbackChildProcess->pid);
        return;
    }
    if (m_isQuitting)
        return;
    QPointer<AppProxyRunner> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->launchTargetInstance({});
    });
}

void AppProxyRunner::handleChildTermination()
{
    // The quit in progress erases once the clone's last process has ended (prepareForQuit):
    // a document's program started meanwhile may still run on the profile.
    if (m_isQuitting)
        return;
    if (m_config.autoRestartOnExit) {
        const auto now = std::chrono::steady_clock::now();
        m_recentExitTimestamps.removeIf([now](auto exit) { return now - exit >= restartWindow; });
        const qsizetype recent = m_recentExitTimestamps.size();
        m_recentExitTimestamps.append(now);
        if (recent < restartLimit) {
            ++m_restartCount;
            QPointer<AppProxyRunner> self(this);
            QTimer::singleShot(restartDelay, this, [self] {
                if (self && !self->m_isQuitting)
                    self->launchTargetInstance({});
            });
            return;
        }
    }
    afterBackgroundEnds([this] {
        performEphemeralCleanupIfNeeded();
        removeRecord();
        // A quit asked for meanwhile waits for this.
        if (m_isQuitting)
            emit quitReplied();
        else
            emit terminationRequested();
    });
}

bool AppProxyRunner::backgroundRemains() const
{
    return !CloneProcessCoordinator::cloneProcesses(LauncherConfig::cloneOf(m_config), LauncherConfig::runtimeFolder(m_config))
                .isEmpty();
}

void AppProxyRunner::afterBackgroundEnds(std::function<void()> then)
{
    // Only data erased on exit waits: what the application left running in the background
    // (a server it handed itself to) still uses the profile. The record, naming this
    // launcher, keeps the clone shown as running meanwhile.
    if (!m_config.eraseDataOnExit || !backgroundRemains()) {
        then();
        return;
    }
    m_waitingForBackground = true;
    auto *poll = new QTimer(this);
    poll->setInterval(backgroundPollInterval);
    connect(poll, &QTimer::timeout, this, [this, poll, then = std::move(then)] {
        if (backgroundRemains())
            return;
        poll->deleteLater();
        m_waitingForBackground = false;
        then();
    });
    poll->start();
}

void AppProxyRunner::performEphemeralCleanupIfNeeded()
{
    if (!m_config.eraseDataOnExit || m_config.profileDirectoryPath.trimmed().isEmpty())
        return;
    // Allowed without a marker only inside the profiles root; anywhere else the folder must
    // carry this clone's marker. The folder that holds the profile may be a user's own folder.
    try {
        const QString profilesRoot = ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory();
        CloneProcessCoordinator::safelyEraseProfileData(m_config.profileDirectoryPath, profilesRoot, m_config.cloneID, true);
    } catch (const ParvelError &) {
    } catch (const ParvelStoreError &) {
    } catch (const Platform::FileError &) {
    }
}

AppProxyRunner::TerminateReply AppProxyRunner::prepareForQuit()
{
    m_isQuitting = true;
    for (const QPointer<Platform::ProcessExitWatcher> &start : std::as_const(m_openingStarts))
        if (start && !start->hasExited())
            Platform::sendSignal(start->pid(), SIGTERM);
    const std::optional<qint32> child = liveChild();
    if (!child) {
        if (m_waitingForBackground)
            return TerminateReply::terminateLater;
        if (m_config.eraseDataOnExit && backgroundRemains()) {
            afterBackgroundEnds([this] {
                performEphemeralCleanupIfNeeded();
                removeRecord();
                emit quitReplied();
            });
            return TerminateReply::terminateLater;
        }
        performEphemeralCleanupIfNeeded();
        removeRecord();
        return TerminateReply::terminateNow;
    }
    if (!m_stayResident)
        return TerminateReply::terminateNow;
    // Asked the way a desktop asks, through its windows, so it ends as it would for its user;
    // a program without such a window gets SIGTERM.
    const qint32 pid = *child;
    if (Platform::WindowClose::requestClose({pid}) == 0)
        Platform::sendSignal(pid, SIGTERM);

    auto *poll = new QTimer(this);
    poll->setInterval(quitPollInterval);
    connect(poll, &QTimer::timeout, this, [this, poll, pid, polls = 0]() mutable {
        ++polls;
        if (Platform::isProcessAlive(pid) && polls < quitPolls)
            return;
        poll->deleteLater();
        if (Platform::isProcessAlive(pid))
            Platform::sendSignal(pid, SIGTERM);
        if (Platform::isProcessAlive(pid)) {
            // Still up, maybe asking its user to save: the record goes on naming it, so the
            // clone still reads as running and a Force Stop still finds it. Its data stays.
            if (m_ownsRecord)
                CloneProcessCoordinator::writeRuntimeRecord(CloneProcessCoordinator::withStartMarks({m_config.cloneID, pid, pid, QDateTime::currentDateTimeUtc(), m_restartCount}),
                                                            LauncherConfig::runtimeFolder(m_config));
        } else if (m_config.eraseDataOnExit && backgroundRemains()) {
            afterBackgroundEnds([this] {
                performEphemeralCleanupIfNeeded();
                removeRecord();
                emit quitReplied();
            });
            return;
        } else {
            performEphemeralCleanupIfNeeded();
            removeRecord();
        }
        emit quitReplied();
    });
    poll->start();
    return TerminateReply::terminateLater;
}

void AppProxyRunner::writeRecord(qint32 launcherPID, std::optional<qint32> childPID)
{
    CloneRuntimeRecord record;
    record.cloneID = m_config.cloneID;
    record.launcherPID = launcherPID;
    record.childPID = childPID;
    record.startedAt = QDateTime::currentDateTimeUtc();
    record.restartCount = m_restartCount;
    m_ownsRecord = CloneProcessCoordinator::claimRuntimeRecord(record, LauncherConfig::runtimeFolder(m_config));
}

void AppProxyRunner::removeRecord()
{
    // Another start's record is its own to remove.
    if (m_ownsRecord)
        CloneProcessCoordinator::removeRuntimeRecord(m_config.cloneID, LauncherConfig::runtimeFolder(m_config));
    m_ownsRecord = false;
}
