// What one change costs the studio's main thread on a real-shaped store (the `offscreen-pane-stalls`
// script writes it with `parvel-cli` into $XDG_DATA_HOME/Parvel before it runs this): the
// clone list pane shown offscreen over the view model, an engine that does its part at once
// (no files are built, launched or removed: what is timed is the studio's own work), and a
// 1 ms heartbeat on the main thread. For a star, a launch, a create, a delete and an edit:
// the longest gap between two beats from the action until its change is on disk, and the time
// until it is; for a keystroke in the search and a change of the order: the longest gap. The
// first star after start runs on a studio made for it each time, the others on one studio.
// Goal: under 16 ms each at 10,000 clones, under 50 ms at 50,000; on disk within 1 s.
#include "Parvel/Panes/CloneListPane.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioStart.h"
#include "ParvelCore/Model/ParvelPaths.h"

#include "MainThreadStalls.h"
#include "StudioBenchmarking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using MainThreadStalls::longestGapDuring;

namespace {

// Nothing runs, nothing is on disk to build or remove: each call answers at once.
class InstantEngine : public CloneStudioEngine {
public:
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &) const override
    {
        return QList<CloneRuntimeStatus>(clones.size(), CloneRuntimeStatus::stopped());
    }
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &) const override
    {
        return {false, u"Launched "_s + clone.name};
    }
    CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &) const override { return {}; }
    DockPinService::DockState dockState() const override { return DockPinService::DockState::noDock; }
    bool isPinned(const CloneInstance &) const override { return false; }
    bool removeFromDock(const CloneInstance &) const override { return false; }
    CloneInstance createClone(const CloneCreateSpec &request, const QString &, const QString &, const QString &,
                              const Progress &) const override
    {
        CloneInstance clone;
        clone.name = request.name;
        clone.createdAt = QDateTime::currentDateTimeUtc();
        return clone;
    }
    CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &, bool, ParvelStore &) const override { return clone; }
    void removeCloneArtifacts(const CloneInstance &, bool, const QString &) const override {}
    void removeUnusedDesktopEntryBundles(const QString &) const override {}
    QImage composePreviewImage(const CloneInstance &) const override { return {}; }
};

struct Studio {
    std::unique_ptr<CloneStudioViewModel> model;
    std::unique_ptr<CloneListPane> pane;
};

Studio *studio = nullptr;

// Runs the event loop until the model's saves have landed.
void waitForSaves(CloneStudioViewModel &model)
{
    while (model.saveQueue().hasPendingSaves()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    QCoreApplication::processEvents();
}

// Runs the event loop for 50 ms: what a change posted (the card updates, then the paint they
// ask for, one turn later) is done within the change's measurement, not left to the next; and
// what the studio does while idle is done before the next change, as between a user's clicks.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

// The studio as it stands once started: its model over the store, the list shown.
std::unique_ptr<Studio> startStudio()
{
    auto started = std::make_unique<Studio>();
    CloneStudioServices services;
    services.engine = std::make_shared<InstantEngine>();
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    started->model = std::make_unique<CloneStudioViewModel>(std::move(services));
    started->pane = std::make_unique<CloneListPane>(*started->model);
    started->pane->resize(900, 800);
    started->pane->show();
    StudioBenchmarking::waitForTask(started->model->refreshRuntimeStatuses());
    StudioBenchmarking::waitForTask(started->model->refreshProfileSizes());
    settle();
    return started;
}

// The longest main-thread gap from `action` until its change is on disk; `onDiskMs` gets the
// time until it is.
template <class Action>
double timeChange(CloneStudioViewModel &model, Action action, double &onDiskMs)
{
    QElapsedTimer sinceAction;
    return longestGapDuring([&] {
        sinceAction.start();
        action(model);
        waitForSaves(model);
        onDiskMs = double(sinceAction.nsecsElapsed()) / 1e6;
    });
}

// The gap as the iteration time; the time to disk as a counter (median over the repetitions
// by the script).
template <class Action>
void measureChange(benchmark::State &state, Action action)
{
    double onDiskMs = 0;
    for (auto _ : state)
        state.SetIterationTime(timeChange(*studio->model, action, onDiskMs));
    state.counters["onDiskMs"] = onDiskMs;
}

CloneInstance cloneAt(qsizetype i)
{
    const QList<CloneInstance> &clones = studio->model->clones();
    return clones.at(i % clones.size());
}

int turn = 0;

// The first change after start: whatever the start left to be done once is done here.
void FirstStar(benchmark::State &state)
{
    double onDiskMs = 0;
    for (auto _ : state) {
        const std::unique_ptr<Studio> started = startStudio();
        const CloneInstance clone = started->model->clones().at(started->model->clones().size() / 2);
        state.SetIterationTime(
            timeChange(*started->model, [&](CloneStudioViewModel &model) { model.toggleFavorite(clone); }, onDiskMs));
    }
    state.counters["onDiskMs"] = onDiskMs;
}

void Star(benchmark::State &state)
{
    measureChange(state, [](CloneStudioViewModel &model) { model.toggleFavorite(cloneAt(++turn * 7)); });
}

void Launch(benchmark::State &state)
{
    measureChange(state, [](CloneStudioViewModel &model) {
        StudioBenchmarking::waitForTask(model.launchClone(cloneAt(++turn * 11)));
    });
}

void Create(benchmark::State &state)
{
    measureChange(state, [](CloneStudioViewModel &model) {
        CloneCreateSpec request;
        request.kind = CloneKind::appInstance;
        request.name = u"Made %1"_s.arg(++turn);
        request.sourceAppPath = u"/usr/bin/true"_s;
        request.addToDock = false;
        request.withDesktopEntry = false;
        StudioBenchmarking::waitForTask(QFuture<void>(model.createBatchClones({request})));
    });
}

void Delete(benchmark::State &state)
{
    measureChange(state, [](CloneStudioViewModel &model) {
        StudioBenchmarking::waitForTask(model.executeDeleteClone(cloneAt(++turn * 13), false, CloneProcessCoordinator::StorageBreakdown{}));
    });
}

void Edit(benchmark::State &state)
{
    measureChange(state, [](CloneStudioViewModel &model) {
        CloneInstance edited = cloneAt(++turn * 17);
        edited.notes = u"Edited %1"_s.arg(turn);
        StudioBenchmarking::waitForTask(model.saveAndRebuildClone(edited));
    });
}

// A keystroke: the search grows by a letter or loses one, and the pane shows the new list.
void SearchKeystroke(benchmark::State &state)
{
    CloneStudioViewModel &model = *studio->model;
    const QStringList queries{u"w"_s, u"wo"_s, u"wor"_s, u"work"_s, u"wor"_s, u"wo"_s, u"w"_s, QString()};
    for (auto _ : state) {
        const QString query = queries.at(++turn % queries.size());
        state.SetIterationTime(longestGapDuring([&] {
            model.setSearchQuery(query);
            settle();
        }));
    }
    model.setSearchQuery(QString());
    settle();
}

void SortChange(benchmark::State &state)
{
    CloneStudioViewModel &model = *studio->model;
    for (auto _ : state) {
        const CloneSortOrder order = CloneSortOrder(++turn % 4);
        state.SetIterationTime(longestGapDuring([&] {
            model.setSortOrder(order);
            settle();
        }));
    }
    model.setSortOrder(CloneSortOrder::smartFavorites);
    settle();
}

// Where the heartbeat alone stands on this machine now.
void Idle(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(longestGapDuring([] { StudioBenchmarking::waitForTask(QtConcurrent::run([] { QThread::msleep(20); })); }));
}

BENCHMARK(FirstStar)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Idle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Star)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Launch)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Create)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Delete)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Edit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchKeystroke)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SortChange)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the studio's process is set up: its heap gives large buffers back, which changes
    // what the main thread waits for.
    StudioStart::prepareProcess(ParvelPaths::appSupportRoot());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<Studio> shown = startStudio();
    std::fprintf(stderr, "%lld clones in the store\n", static_cast<long long>(shown->model->clones().size()));
    studio = shown.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shown->pane.reset();
    shown->model.reset();
    return 0;
}
