// The studio's clone list pane with 1,000 clones, offscreen:
// - the first show of the pane (made, laid out, its visible cards built); goal under 300 ms;
// - one runtime-status publish applied to the shown pane (one clone starts or stops); goal
//   under 30 ms;
// counters: the cards built (only those in view) and the resident memory the pane added.
#include "OffscreenBenchmarkMain.h"
#include "StudioBenchmarking.h"
#include "Parvel/Panes/CloneListPane.h"
#include "Parvel/Panes/CloneRowCard.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include <QApplication>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Measures the pane against a real view model whose engine is replaced by a stub, so process
// lookups and icon drawing cost almost nothing. Both benchmarks get their model from makeModel(),
// which keeps its store under this folder. main() hands the pointer to runOffscreenBenchmarks(),
// and it must be set before a benchmark runs, since makeModel() dereferences it.
QTemporaryDir *scratch = nullptr;

// Clones run as the benchmark says.
class BenchEngine : public CloneStudioEngine {
public:
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &) const override
    {
        // Held for the whole pass, so a setRunning() from another thread cannot change the id
        // halfway and one list never mixes two states.
        QMutexLocker lock(&m_lock);
        QList<CloneRuntimeStatus> statuses;
        for (const CloneInstance &clone : clones) {
            CloneRuntimeStatus status;
            status.isRunning = clone.id == running;
            status.launcherPID = status.isRunning ? std::optional<qint32>(4242) : std::nullopt;
            status.memoryBytes = status.isRunning ? 300ull << 20 : 0;
            statuses.append(status);
        }
        return statuses;
    }
    QImage composePreviewImage(const CloneInstance &) const override
    {
        QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 140, 255));
        return image;
    }
    void setRunning(const QUuid &id)
    {
        QMutexLocker lock(&m_lock);
        running = id;
    }

private:
    mutable QMutex m_lock;
    QUuid running;
};

// Shared by each model made here, which lets a benchmark change the running clone directly,
// without going through the view model.
std::shared_ptr<BenchEngine> engine = std::make_shared<BenchEngine>();

std::unique_ptr<CloneStudioViewModel> makeModel()
{
    const QString root = scratch->filePath(u"store"_s);
    // The clones are saved only while the file is absent, so the second benchmark to run reuses
    // the store of the first.
    if (!QFile::exists(root + u"/clones.json"_s)) {
        QList<CloneInstance> clones;
        for (int i = 0; i < 1000; ++i) {
            CloneInstance clone;
            // Padding to four digits makes text order equal number order: 7 becomes "Clone 0007",
            // ahead of "Clone 0010".
            clone.name = u"Clone %1"_s.arg(i, 4, 10, QLatin1Char('0'));
            clone.sourceAppName = u"Notes %1"_s.arg(i % 7);
            clone.shortcutBundlePath = scratch->filePath(u"Shortcuts/"_s + clone.name + u".app"_s);
            clone.notes = u"notes of clone %1"_s.arg(i);
            clones.append(clone);
        }
        ParvelStore(root).saveClones(clones);
    }
    CloneStudioServices services;
    services.storeRoot = root;
    services.runtimeDirectory = scratch->filePath(u"runtime"_s);
    // The null argument is typed as a manager pointer's constructor input, so this manager is
    // built without whatever object is normally passed there.
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    services.engine = engine;
    return std::make_unique<CloneStudioViewModel>(std::move(services));
}

void FirstShowOf1000Clones(benchmark::State &state)
{
    const auto model = makeModel();
    StudioBenchmarking::timeFirstShows<CloneListPane>(state, *model,
                                                      [](const CloneListPane &pane) { return pane.findChildren<CloneRowCard *>().size(); });
}
BENCHMARK(FirstShowOf1000Clones)->Unit(benchmark::kMillisecond)->UseRealTime();

void StatusPublishTo1000Clones(benchmark::State &state)
{
    const auto model = makeModel();
    CloneListPane pane(*model);
    pane.resize(900, 800);
    pane.show();
    // Handles the events of the first show now, so that its cost stays out of the timed loop.
    QCoreApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        // Odd turns mark the first clone as running and even turns set a null id, so successive
        // refreshes differ instead of repeating the same status.
        engine->setRunning(++turn % 2 ? model->clones().at(0).id : QUuid());
        StudioBenchmarking::waitForTask(model->refreshRuntimeStatuses());
    }
}
// Wall-clock time is used because the loop waits for a task, and the main thread's CPU time would
// leave out waiting and work done on other threads.
BENCHMARK(StatusPublishTo1000Clones)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv, scratch); }
