#pragma once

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

// `program` (a path, else looked up in PATH) asked to sleep for an hour.
inline pid_t spawnSleeper(QByteArray program = "sleep")
{
    char duration[] = "3600";
    char *argv[] = {program.data(), duration, nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, program.constData(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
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
