#pragma once

#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Formats/Json.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

// What the studio benchmarks share: processes that stand in for running clones, and the
// heartbeat that sees how long the main thread was kept from its event loop.
namespace MainThreadStalls {

// `program` (a path, else looked up in PATH) asked to sleep for an hour, with `variable`
// ("NAME=value") added to its environment when given.
inline pid_t spawnSleeper(QByteArray program = "sleep", QByteArray variable = {})
{
    char duration[] = "3600";
    char *argv[] = {program.data(), duration, nullptr};
    std::vector<char *> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    if (!variable.isEmpty())
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, program.constData(), nullptr, nullptr, argv, environment.data()) == 0 ? pid : 0;
}

// The environment entry by which a process shows it is the clone's, as its launch gives it.
inline QByteArray cloneIdentity(const QUuid &cloneID)
{
    return QByteArray(CloneProcessCoordinator::cloneIdentityVariable) + '=' + Json::formatUuid(cloneID).toLatin1();
}

inline void killAll(const std::vector<pid_t> &pids)
{
    for (const pid_t pid : pids)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : pids)
        ::waitpid(pid, nullptr, 0);
}

// The longest gap, in seconds, between two beats of a 1 ms heartbeat on the main thread while
// `work` runs (the gap up to its end included).
template <class Work>
double longestGapDuring(Work work)
{
    QElapsedTimer sinceBeat;
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceBeat.nsecsElapsed());
        sinceBeat.restart();
    });
    sinceBeat.start();
    heartbeat.start();
    work();
    heartbeat.stop();
    return double(std::max(longestGapNs, sinceBeat.nsecsElapsed())) / 1e9;
}

} // namespace MainThreadStalls
