// Live status of 100 running clones, each with a launcher and a child process, as the studio's
// periodic refresh and `parvel-cli list` compute it. Goal: all 100 in under 20 ms.
#include "ParvelCore/Runtime/RuntimeRecords.h"

#include "MainThreadStalls.h"

#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/wait.h>

namespace {

constexpr int kClones = 100;

// The clones, their records in a private runtime folder, and their processes.
class RunningClones {
public:
    RunningClones()
    {
        for (int i = 0; i < kClones; ++i) {
            CloneInstance clone;
            clone.name = QStringLiteral("Clone %1").arg(i);
            clone.shortcutBundleIdentifier = QStringLiteral("com.tavenmoor.parvel.instance.clone-%1").arg(i);
            const pid_t launcher = MainThreadStalls::spawnSleeper("sleep", MainThreadStalls::cloneIdentity(clone.id));
            const pid_t child = MainThreadStalls::spawnSleeper("sleep", MainThreadStalls::cloneIdentity(clone.id));
            m_pids.insert(m_pids.end(), {launcher, child});
            CloneProcessCoordinator::writeRuntimeRecord({clone.id, launcher, child, QDateTime::currentDateTimeUtc(), 0}, m_root);
            m_clones.append(clone);
        }
        QThread::msleep(300); // let every child finish starting
    }
    ~RunningClones()
    {
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }

    const QList<CloneInstance> &clones() const { return m_clones; }
    const QString &root() const { return m_root; }

private:
    QTemporaryDir m_dir;
    const QString m_root = m_dir.filePath(QStringLiteral("runtime"));
    QList<CloneInstance> m_clones;
    std::vector<pid_t> m_pids;
};

RunningClones *running = nullptr;

void LiveStatusOf100RunningClones(benchmark::State &state)
{
    for (auto _ : state) {
        QList<CloneRuntimeStatus> statuses = CloneProcessCoordinator::runtimeStatuses(running->clones(), running->root());
        benchmark::DoNotOptimize(statuses);
    }
}
BENCHMARK(LiveStatusOf100RunningClones)->Unit(benchmark::kMillisecond);

// For comparison: each status on its own, each with its own look at the process table.
void LiveStatusOf100RunningClonesOneByOne(benchmark::State &state)
{
    for (auto _ : state) {
        for (const CloneInstance &clone : running->clones()) {
            CloneRuntimeStatus status = CloneProcessCoordinator::runtimeStatus(clone, running->root());
            benchmark::DoNotOptimize(status);
        }
    }
}
BENCHMARK(LiveStatusOf100RunningClonesOneByOne)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RunningClones clones;
    running = &clones;
    int runningCount = 0;
    for (const CloneRuntimeStatus &status : CloneProcessCoordinator::runtimeStatuses(clones.clones(), clones.root()))
        runningCount += status.isRunning && status.processCount == 1 && status.memoryBytes > 0;
    if (runningCount != kClones) {
        std::fprintf(stderr, "only %d of %d clones read as running\n", runningCount, kClones);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
