// The studio idle on a real-shaped store (the `studio-idle` script writes 10,000 clones with
// `parvel-cli` into $XDG_DATA_HOME/Parvel before it runs this), 20 of them running: the clone
// list pane shown offscreen over the view model with the real engine, watching application
// starts and ends (a look every 2 s) and refreshing the running clones' figures (every 5 s).
// A 1 ms heartbeat timer on the main thread measures the longest stall over 12 s; goal under
// 16 ms. The same heartbeat with nothing else on the main thread, in the same process, is the
// baseline.
#include "MainThreadStalls.h"
#include "OffscreenBenchmarkMain.h"
#include "Parvel/Panes/CloneListPane.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Formats/PropertyList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace MainThreadStalls;

namespace {

QTemporaryDir *scratch = nullptr;
constexpr int runningCount = 20;
constexpr int idleMilliseconds = 12000;

// The store's first 20 clones running: a launcher and an application (the executable of a
// bundle, so the application-event look sees it) each, with their runtime records.
class IdleStudio {
public:
    IdleStudio()
    {
        const QString bundle = scratch->filePath(u"Apps/Bench Player.app"_s);
        QDir().mkpath(bundle + u"/Contents/MacOS"_s);
        Platform::PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s,
                                          QVariantMap{{u"CFBundleIdentifier"_s, u"org.example.bench-player"_s},
                                                      {u"CFBundleExecutable"_s, u"Bench Player"_s}});
        const QString player = bundle + u"/Contents/MacOS/Bench Player"_s;
        QFile::copy(u"/bin/sleep"_s, player);
        const QString runtime = scratch->filePath(u"runtime"_s);
        ParvelStore store(ParvelPaths::appSupportRoot());
        QList<CloneInstance> clones = store.loadClones();
        std::fprintf(stderr, "%lld clones in the store\n", static_cast<long long>(clones.size()));
        for (int i = 0; i < runningCount && i < clones.size(); ++i) {
            CloneInstance &clone = clones[i];
            clone.sourceAppPath = bundle;
            const pid_t launcher = spawnSleeper("/bin/sleep", cloneIdentity(clone.id));
            const pid_t child = spawnSleeper(QFile::encodeName(player), cloneIdentity(clone.id));
            m_pids.insert(m_pids.end(), {launcher, child});
            const QDateTime now = QDateTime::currentDateTimeUtc();
            CloneProcessCoordinator::writeRuntimeRecord({clone.id, launcher, child, now.addMSecs(-now.time().msec()), 0},
                                                        runtime);
        }
        store.saveClones(clones);
        CloneStudioServices services;
        services.runtimeDirectory = runtime;
        services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
        m_model = std::make_unique<CloneStudioViewModel>(std::move(services));
        m_pane = std::make_unique<CloneListPane>(*m_model);
        m_pane->resize(900, 800);
        m_pane->show();
        m_model->startObservingRuntimeEvents();
        m_model->setStudioWindowVisible(true);
    }
    ~IdleStudio()
    {
        m_pane.reset();
        m_model.reset();
        killAll(m_pids);
    }

    // Serves events until every running clone reads as running.
    bool settle()
    {
        const QDeadlineTimer deadline(60000);
        while (m_model->runningCount() < runningCount && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        return m_model->runningCount() == runningCount;
    }

private:
    std::vector<pid_t> m_pids;
    std::unique_ptr<CloneStudioViewModel> m_model;
    std::unique_ptr<CloneListPane> m_pane;
};

// The longest gap, in seconds, between two beats of the heartbeat over the idle time.
double longestGapWhileIdle()
{
    return longestGapDuring([] {
        QEventLoop loop;
        QTimer::singleShot(idleMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    });
}

void IdleStudioLongestStall(benchmark::State &state)
{
    IdleStudio studio;
    if (!studio.settle()) {
        state.SkipWithError("the running clones do not read as running");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(longestGapWhileIdle());
}
BENCHMARK(IdleStudioLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void IdleHeartbeatAloneLongestStall(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(longestGapWhileIdle());
}
BENCHMARK(IdleHeartbeatAloneLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv, scratch); }
