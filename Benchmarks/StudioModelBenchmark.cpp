// The studio view model's own costs on the main thread:
// - the clone list (filteredClones) of 1,000 clones in each order, and searching it; goal:
//   under 5 ms each;
// - refreshing the live status of 100 running clones while a 1 ms heartbeat timer runs on
//   the main thread: the longest gap between two beats is the longest stall; goal: under
//   16 ms. One run is 20 refreshes, its time the longest gap seen; the same heartbeat with an
//   idle main thread is the baseline.
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir *scratch = nullptr;

// A model on a store in the scratch folder; no hot keys, no panels.
std::unique_ptr<CloneStudioViewModel> makeModel(const QString &name)
{
    CloneStudioServices services;
    services.storeRoot = scratch->filePath(name + u"/store"_s);
    services.runtimeDirectory = scratch->filePath(name + u"/runtime"_s);
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    return std::make_unique<CloneStudioViewModel>(std::move(services));
}

void wait(const QFuture<void> &future)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

QList<CloneInstance> thousandClones()
{
    QList<CloneInstance> clones;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 1000; ++i) {
        CloneInstance clone;
        clone.name = u"%1 Clone %2"_s.arg(i % 3 ? u"Work"_s : u"Home"_s).arg((i * 7919) % 1000);
        clone.sourceAppName = u"Notes %1"_s.arg(i % 7);
        clone.notes = u"notes of clone %1"_s.arg(i);
        clone.isFavorite = i % 10 == 0;
        clone.createdAt = start.addSecs((i * 104729) % 100000);
        if (i % 4 == 0)
            clone.lastLaunchedAt = start.addSecs((i * 15485863) % 200000);
        clones.append(clone);
    }
    return clones;
}

void FilteredClonesOf1000(benchmark::State &state)
{
    const auto model = makeModel(u"list-%1"_s.arg(state.range(0)));
    model->setClones(thousandClones());
    // Every clone has a status and a size, as after the start-up refreshes.
    wait(model->refreshRuntimeStatuses());
    wait(model->refreshProfileSizes());
    model->setSortOrder(CloneSortOrder(state.range(0)));
    model->setSearchQuery(state.range(1) ? u"work"_s : QString());
    for (auto _ : state) {
        QList<CloneInstance> list = model->filteredClones();
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(FilteredClonesOf1000)
    ->ArgsProduct({{int(CloneSortOrder::smartFavorites), int(CloneSortOrder::nameAscending),
                    int(CloneSortOrder::recentlyLaunched), int(CloneSortOrder::largestDisk)},
                   {0, 1}})
    ->ArgNames({"order", "search"})
    ->Unit(benchmark::kMillisecond);

pid_t spawnSleeper()
{
    char sleep[] = "sleep";
    char duration[] = "3600";
    char *argv[] = {sleep, duration, nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

// 100 clones, each with a runtime record naming a launcher and a child that run.
class RunningClones {
public:
    explicit RunningClones(const QString &runtimeRoot)
    {
        for (int i = 0; i < 100; ++i) {
            CloneInstance clone;
            clone.name = u"Clone %1"_s.arg(i);
            const pid_t launcher = spawnSleeper();
            const pid_t child = spawnSleeper();
            m_pids.insert(m_pids.end(), {launcher, child});
            const QDateTime now = QDateTime::currentDateTimeUtc();
            CloneProcessCoordinator::writeRuntimeRecord({clone.id, launcher, child, now.addMSecs(-now.time().msec()), 0},
                                                        runtimeRoot);
            m_clones.append(clone);
        }
    }
    ~RunningClones()
    {
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }
    const QList<CloneInstance> &clones() const { return m_clones; }

private:
    QList<CloneInstance> m_clones;
    std::vector<pid_t> m_pids;
};

// Runs `work` 20 times with a 1 ms heartbeat on the main thread; each run's time is the longest
// gap between two beats.
template <class Work>
void measureLongestGap(benchmark::State &state, Work work)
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
    for (auto _ : state) {
        longestGapNs = 0;
        sinceBeat.start();
        heartbeat.start();
        for (int i = 0; i < 20; ++i)
            work();
        heartbeat.stop();
        state.SetIterationTime(double(longestGapNs) / 1e9);
    }
}

void StatusRefreshOf100RunningClonesLongestStall(benchmark::State &state)
{
    const auto model = makeModel(u"status"_s);
    const RunningClones running(scratch->filePath(u"status/runtime"_s));
    model->setClones(running.clones());
    wait(model->refreshRuntimeStatuses());
    if (model->runningCount() != 100) {
        state.SkipWithError("the clones do not read as running");
        return;
    }
    measureLongestGap(state, [&] { wait(model->refreshRuntimeStatuses()); });
}
BENCHMARK(StatusRefreshOf100RunningClonesLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// For comparison: the same heartbeat while the main thread only waits for a worker that sleeps
// about as long as a refresh takes; what this machine's scheduling alone costs.
void IdleLongestGap(benchmark::State &state)
{
    measureLongestGap(state, [] { wait(QtConcurrent::run([] { QThread::msleep(5); })); });
}
BENCHMARK(IdleLongestGap)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    scratch = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
