#include "ParvelCore/Runtime/LaunchAndStop.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Files/Folders.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/RunningApplications.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QFileInfo>

#include <csignal>

namespace CloneProcessCoordinator {
namespace {

// Records carry whole seconds, and the boot time that dates processes may be a second off.
constexpr qint64 kStartTimeToleranceSeconds = 2;

// A record names processes that were alive when it was written at `startedAt`; a process that
// started later holds a reused identifier.
bool isRecordedProcess(qint32 pid, const std::optional<QDateTime> &startedAt)
{
    const std::optional<QDateTime> started = Platform::processStartTime(pid);
    return started && startedAt && *started <= startedAt->addSecs(kStartTimeToleranceSeconds);
}

bool isStoppable(const std::optional<qint32> &pid, const CloneRuntimeStatus &status)
{
    return pid && isProcessAlive(*pid) && isRecordedProcess(*pid, status.startedAt);
}

QString alreadyRunningMessage(const CloneInstance &clone, qint32 pid, bool focused)
{
    const QString id = QString::number(pid);
    if (focused)
        return vantoText(clone.name + QStringLiteral(" is already running (PID ") + id + QStringLiteral(") — focused its windows."),
                         clone.name + QStringLiteral(" zaten çalışıyor (PID ") + id + QStringLiteral(") — pencereleri öne getirildi."),
                         VantoLanguage::current());
    return vantoText(clone.name + QStringLiteral(" is already running (PID ") + id +
                         QStringLiteral(") — none of its windows could be brought to the front."),
                     clone.name + QStringLiteral(" zaten çalışıyor (PID ") + id +
                         QStringLiteral(") — pencerelerinden hiçbiri öne getirilemedi."),
                     VantoLanguage::current());
}

} // namespace

LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot)
{
    const CloneRuntimeStatus status = runtimeStatus(clone, runtimeRoot);
    if (status.isRunning) {
        if (const std::optional<qint32> pid = status.primaryPID()) {
            if (const auto application = Platform::RunningApplications::withProcessIdentifier(*pid)) {
                const bool focused = Platform::RunningApplications::activate(*application);
                return {true, alreadyRunningMessage(clone, *pid, focused)};
            }
        }
    }
    const QString path = clone.shortcutBundlePath;
    if (!QFileInfo::exists(path))
        throw ParvelError::bundleCreationFailed(
            vantoText(QStringLiteral("Shortcut bundle missing at ") + path + QStringLiteral(". Click Rebuild Shortcut."),
                      QStringLiteral("Kısayol paketi bulunamadı (") + path + QStringLiteral("). 'Kısayolu Yeniden Oluştur'a tıklayın."),
                      VantoLanguage::current()));
    // The launcher starts the source application later, out of sight: opening the shortcut of
    // an app clone whose source has gone would be reported as a launch that never happens.
    if (clone.kind == CloneKind::appInstance && !clone.sourceAppPath.isEmpty() &&
        !QFileInfo::exists(Platform::standardizedPath(clone.sourceAppPath)))
        throw ParvelError::targetAppNotFound(clone.sourceAppPath);
    Platform::ApplicationLauncher::openAsNewInstance(path);
    return {false, vantoText(QStringLiteral("Launched ") + clone.name + QStringLiteral(" with isolated profile."),
                             clone.name + QStringLiteral(" izole profil ile başlatıldı."), VantoLanguage::current())};
}

bool stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot)
{
    const CloneRuntimeStatus status = runtimeStatus(clone, runtimeRoot);
    if (!status.isRunning)
        return false;
    const int signal = force ? SIGKILL : SIGTERM;
    bool stopped = false;
    if (isStoppable(status.childPID, status)) {
        const auto application = force ? std::nullopt : Platform::RunningApplications::withProcessIdentifier(*status.childPID);
        if (application)
            Platform::RunningApplications::terminate(*application);
        else
            Platform::sendSignal(*status.childPID, signal);
        stopped = true;
    }
    if (isStoppable(status.launcherPID, status)) {
        const auto application = force ? std::nullopt : Platform::RunningApplications::withProcessIdentifier(*status.launcherPID);
        if (application) {
            Platform::RunningApplications::terminate(*application);
            return true;
        }
        Platform::sendSignal(*status.launcherPID, signal);
        stopped = true;
    }
    if (force)
        removeRuntimeRecord(clone.id, runtimeRoot);
    return stopped;
}

} // namespace CloneProcessCoordinator
