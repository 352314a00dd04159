#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// What a launcher that could not start its clone's program leaves in the runtime folder, so that
// whoever opened the shortcut reports the launcher's own words as the launch's failure, and the
// launcher, while it still shows them, is not taken for the running clone.
namespace CloneProcessCoordinator {

// Set in the launcher's environment by a caller that reports its failure itself: the launcher
// then shows no alert of its own and ends at once. Only that; it passes nothing on.
inline constexpr const char *launchWatchedVariable = "PARVEL_LAUNCH_WATCHED";

struct LaunchFailureNote {
    qint32 launcherPID = 0;
    QDateTime writtenAt;
    // "Could Not Launch <name>: <why>", in the launcher's language.
    QString message;
};

// Written by the launcher (this process) into a runtime folder private to this user; nowhere
// else. Never fails.
void writeLaunchFailure(const QUuid &cloneID, const QString &runtimeRoot, const QString &message);
// The note, when one is there and decodes; a runtime folder that is not private has none.
std::optional<LaunchFailureNote> readLaunchFailure(const QUuid &cloneID, const QString &runtimeRoot);
void removeLaunchFailure(const QUuid &cloneID, const QString &runtimeRoot);
// The launcher that wrote the clone's note while it still runs (showing its alert): nothing when
// there is no note or that process has ended.
std::optional<qint32> failedLauncher(const QUuid &cloneID, const QString &runtimeRoot);

} // namespace CloneProcessCoordinator
