// The studio view model's own costs on the main thread, on a real-shaped store (the
// `studio-model` script writes 1,000, then 10,000 clones with `parvel-cli` into
// $XDG_DATA_HOME/Parvel before it runs this; each model here starts from a copy of it):
// - the clone list (filteredClones) in each order, and searching it; goal: under 5 ms each at
//   1,000 clones;
// - refreshing the live status of 100 running clones while a 1 ms heartbeat timer runs on
//   the main thread: the longest gap between two beats is the longest stall; goal: under
//   16 ms. One run is 20 refreshes, its time the longest gap seen; the same heartbeat with an
//   idle main thread is the baseline;
// - creating 10 clones, exporting and importing a clone whose profile holds 5,000 files, and
//   deleting one with 10,000, each beside the store's clones and under the same heartbeat:
//   goal under 50 ms each;
// - one look of the application-event stand-in with 500 processes running: goal under 5 ms.
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/Processes/ApplicationEvents.h"

#include "BareProcessScan.h"
#include "MainThreadStalls.h"
#include "StudioBenchmarking.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace MainThreadStalls;

namespace {

QTemporaryDir *scratch = nullptr;
QString seedStore; // the script's clones.json

// A store root in the scratch folder holding a copy of the script's store.
QString seededStoreRoot(const QString &name)
{
    const QString root = scratch->filePath(name + u"/store"_s);
    QDir().mkpath(root);
    QFile::copy(seedStore, root + u"/clones.json"_s);
    return root;
}

// A model on a copy of the store in the scratch folder (or on an empty store); no hot keys, no
// panels.
std::unique_ptr<CloneStudioViewModel> makeModel(const QString &name, bool seeded = true)
{
    CloneStudioServices services;
    services.storeRoot = seeded ? seededStoreRoot(name) : scratch->filePath(name + u"/store"_s);
    services.runtimeDirectory = scratch->filePath(name + u"/runtime"_s);
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    return std::make_unique<CloneStudioViewModel>(std::move(services));
}

void FilteredClones(benchmark::State &state)
{
    const auto model = makeModel(u"list-%1-%2"_s.arg(state.range(0)).arg(state.range(1)));
    if (model->clones().isEmpty()) {
        state.SkipWithError("the store holds no clones");
        return;
    }
    // Every clone has a status and a size, as after the start-up refreshes.
    StudioBenchmarking::waitForTask(model->refreshRuntimeStatuses());
    StudioBenchmarking::waitForTask(model->refreshProfileSizes());
    model->setSortOrder(CloneSortOrder(state.range(0)));
    const QString query = state.range(1) ? u"personal"_s : QString();
    for (auto _ : state) {
        // The model keeps the list until the search changes: a change and back makes it build
        // the list again, as a keystroke does.
        state.PauseTiming();
        model->setSearchQuery(u"-"_s);
        model->setSearchQuery(query);
        state.ResumeTiming();
        QList<CloneInstance> list = model->filteredClones();
        benchmark::DoNotOptimize(list);
    }
    state.counters["clones"] = double(model->clones().size());
}
BENCHMARK(FilteredClones)
    ->ArgsProduct({{int(CloneSortOrder::smartFavorites), int(CloneSortOrder::nameAscending),
                    int(CloneSortOrder::recentlyLaunched), int(CloneSortOrder::largestDisk)},
                   {0, 1}})
    ->ArgNames({"order", "search"})
    ->Unit(benchmark::kMillisecond);

// 100 clones, each with a runtime record naming a launcher and a child that run.
class RunningClones {
public:
    explicit RunningClones(const QString &runtimeRoot)
    {
        for (int i = 0; i < 100; ++i) {
            CloneInstance clone;
            clone.name = u"Clone %1"_s.arg(i);
            const pid_t launcher = spawnSleeper("sleep", cloneIdentity(clone.id));
            const pid_t child = spawnSleeper("sleep", cloneIdentity(clone.id));
            m_pids.insert(m_pids.end(), {launcher, child});
            const QDateTime now = QDateTime::currentDateTimeUtc();
            CloneProcessCoordinator::writeRuntimeRecord({clone.id, launcher, child, now.addMSecs(-now.time().msec()), 0},
                                                        runtimeRoot);
            m_clones.append(clone);
        }
    }
    ~RunningClones() { killAll(m_pids); }
    const QList<CloneInstance> &clones() const { return m_clones; }

private:
    QList<CloneInstance> m_clones;
    std::vector<pid_t> m_pids;
};

// Runs `work` 20 times under the heartbeat; each run's time is the longest gap seen.
template <class Work>
void measureLongestGap(benchmark::State &state, Work work)
{
    for (auto _ : state)
        state.SetIterationTime(longestGapDuring([&] {
            for (int i = 0; i < 20; ++i)
                work();
        }));
}

void StatusRefreshOf100RunningClonesLongestStall(benchmark::State &state)
{
    // Its own 100 clones only: the store's would be read over them.
    const auto model = makeModel(u"status"_s, false);
    const RunningClones running(scratch->filePath(u"status/runtime"_s));
    model->setClones(running.clones());
    StudioBenchmarking::waitForTask(model->refreshRuntimeStatuses());
    if (model->runningCount() != 100) {
        state.SkipWithError("the clones do not read as running");
        return;
    }
    measureLongestGap(state, [&] { StudioBenchmarking::waitForTask(model->refreshRuntimeStatuses()); });
}
BENCHMARK(StatusRefreshOf100RunningClonesLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// For comparison: the same heartbeat while the main thread only waits for a worker that sleeps
// about as long as a refresh takes; what this machine's scheduling alone costs.
void IdleLongestGap(benchmark::State &state)
{
    measureLongestGap(state, [] { StudioBenchmarking::waitForTask(QtConcurrent::run([] { QThread::msleep(5); })); });
}
BENCHMARK(IdleLongestGap)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Operations that change clones on disk -----------------------------------------------

// Saves every archive to, and opens it from, one path.
class FixedPrompts : public Prompts {
public:
    explicit FixedPrompts(QString archive) : m_archive(std::move(archive)) {}
    std::optional<QString> openPanel(const OpenPanel &) override { return m_archive; }
    std::optional<QString> savePanel(const SavePanel &) override { return m_archive; }
    int alert(const Alert &) override { return 0; }

private:
    QString m_archive;
};

// An application bundle in the home folder whose executable is a copy of `program`.
QString makeApplication(const QString &name, const QString &program)
{
    const QString bundle = scratch->filePath(u"home/Applications/"_s + name + u".app"_s);
    QDir().mkpath(bundle + u"/Contents/MacOS"_s);
    Platform::PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s,
                                      QVariantMap{{u"CFBundleIdentifier"_s, u"org.example."_s + name.toLower()},
                                                  {u"CFBundleExecutable"_s, name},
                                                  {u"CFBundleName"_s, name}});
    QFile::copy(program, bundle + u"/Contents/MacOS/"_s + name);
    return bundle;
}

// A model that creates launcher-only clones of one application, pins nothing and registers
// nothing with the desktop.
class Workshop {
public:
    explicit Workshop(const QString &name)
        : m_archive(scratch->filePath(name + u"/backup.parvel.zip"_s)),
          m_model([&] {
              CloneStudioServices services;
              services.storeRoot = seededStoreRoot(name);
              services.runtimeDirectory = scratch->filePath(name + u"/runtime"_s);
              services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
              services.prompts = std::make_shared<FixedPrompts>(m_archive);
              return std::make_unique<CloneStudioViewModel>(std::move(services));
          }())
    {
        ParvelSettings settings = m_model->settings();
        settings.defaultOutputDirectoryPath = scratch->filePath(name + u"/Apps"_s);
        settings.defaultProfilesDirectoryPath = scratch->filePath(name + u"/Profiles"_s);
        settings.defaultAddToDock = false;
        settings.addDesktopEntries = false;
        m_model->setSettings(settings);
    }

    CloneStudioViewModel &model() { return *m_model; }
    const QString &archive() const { return m_archive; }

    QList<CloneCreateSpec> creationRequests(int count)
    {
        QList<CloneCreateSpec> requests;
        for (int i = 0; i < count; ++i) {
            CloneCreateSpec request;
            request.name = u"Bench Notes %1"_s.arg(++m_made);
            request.sourceAppPath = application;
            request.outputDirectory = m_model->settings().defaultOutputDirectoryPath;
            request.withDesktopEntry = false;
            requests.append(request);
        }
        return requests;
    }
    // One new clone whose profile holds `files` files of 1 KB besides what creation put there.
    std::optional<CloneInstance> cloneWithProfile(int files)
    {
        QFuture<QList<CloneInstance>> creation = m_model->createBatchClones(creationRequests(1));
        StudioBenchmarking::waitForTask(QFuture<void>(creation));
        const QList<CloneInstance> made = creation.result();
        if (made.size() != 1)
            return std::nullopt;
        const QByteArray kilobyte(1024, 'p');
        for (int i = 0; i < files; ++i) {
            const QString folder = made.first().profileDirectoryPath + u"/user-data/%1"_s.arg(i / 100);
            if (i % 100 == 0)
                QDir().mkpath(folder);
            QFile file(folder + u"/file-%1.bin"_s.arg(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(kilobyte) != kilobyte.size())
                return std::nullopt;
        }
        return made.first();
    }
    // Whether the last report ended as a success.
    bool succeeded() const
    {
        return m_model->activeActionReport() && m_model->activeActionReport()->outcome == CloneStepOutcome::success;
    }

    static inline QString application;

private:
    QString m_archive;
    std::unique_ptr<CloneStudioViewModel> m_model;
    int m_made = 0;
};

void TenCreationsLongestStall(benchmark::State &state)
{
    Workshop workshop(u"create"_s);
    for (auto _ : state) {
        const QList<CloneCreateSpec> requests = workshop.creationRequests(10);
        QFuture<QList<CloneInstance>> creation;
        state.SetIterationTime(longestGapDuring([&] {
            creation = workshop.model().createBatchClones(requests);
            StudioBenchmarking::waitForTask(QFuture<void>(creation));
        }));
        if (creation.result().size() != 10) {
            state.SkipWithError("the clones were not created");
            return;
        }
    }
}
BENCHMARK(TenCreationsLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void ExportAndImportOf5000FilesLongestStall(benchmark::State &state)
{
    Workshop workshop(u"archive"_s);
    const std::optional<CloneInstance> clone = workshop.cloneWithProfile(5000);
    if (!clone) {
        state.SkipWithError("the clone could not be made");
        return;
    }
    for (auto _ : state) {
        QFile::remove(workshop.archive());
        bool exported = false;
        state.SetIterationTime(longestGapDuring([&] {
            StudioBenchmarking::waitForTask(workshop.model().exportCloneBackup(*clone));
            exported = workshop.succeeded();
            StudioBenchmarking::waitForTask(workshop.model().importCloneBackup());
        }));
        if (!exported || !workshop.succeeded()) {
            state.SkipWithError("the export or the import failed");
            return;
        }
    }
}
BENCHMARK(ExportAndImportOf5000FilesLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void DeleteOf10000FilesLongestStall(benchmark::State &state)
{
    Workshop workshop(u"delete"_s);
    for (auto _ : state) {
        const std::optional<CloneInstance> clone = workshop.cloneWithProfile(10000);
        if (!clone) {
            state.SkipWithError("the clone could not be made");
            return;
        }
        state.SetIterationTime(
            longestGapDuring([&] { StudioBenchmarking::waitForTask(workshop.model().executeDeleteClone(*clone, true, std::nullopt)); }));
        if (!workshop.succeeded() || QFileInfo::exists(clone->profileDirectoryPath)) {
            state.SkipWithError("the clone's data were not deleted");
            return;
        }
    }
}
BENCHMARK(DeleteOf10000FilesLongestStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The application-event stand-in ---------------------------------------------------------

// 500 processes of this user: 20 run the executable of an application bundle, the rest sleep.
class FiveHundredProcesses {
public:
    FiveHundredProcesses()
    {
        const QByteArray bundled = QFile::encodeName(makeApplication(u"Bench Player"_s, u"/bin/sleep"_s) +
                                                     u"/Contents/MacOS/Bench Player"_s);
        for (int i = 0; i < 500; ++i)
            m_pids.push_back(spawnSleeper(i < applications ? bundled : QByteArray("/bin/sleep")));
    }
    ~FiveHundredProcesses() { killAll(m_pids); }

    static constexpr int applications = 20;

private:
    std::vector<pid_t> m_pids;
};

void ApplicationEventsLookAmong500Processes(benchmark::State &state)
{
    Platform::PolledApplicationEvents events(std::chrono::hours(1));
    int launched = 0;
    QObject::connect(&events, &Platform::ApplicationEvents::applicationLaunched, [&] { ++launched; });
    events.start();
    const FiveHundredProcesses processes;
    // Every child has become its program once a look finds all the applications.
    const QDeadlineTimer deadline(30000);
    while (launched < FiveHundredProcesses::applications && !deadline.hasExpired())
        events.look();
    if (launched < FiveHundredProcesses::applications) {
        state.SkipWithError("the applications were not seen running");
        return;
    }
    for (auto _ : state)
        events.look();
}
BENCHMARK(ApplicationEventsLookAmong500Processes)->Unit(benchmark::kMillisecond);

// The floor under a look with the same processes: a listing of /proc and the executable link
// of every process.
void BareProcessScanAmong500Processes(benchmark::State &state)
{
    const FiveHundredProcesses processes;
    for (auto _ : state)
        bareProcessScan();
}
BENCHMARK(BareProcessScanAmong500Processes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: the clones, their profiles and shortcuts, and the stand-in launcher
    // that creation copies into them.
    seedStore = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u"/Parvel/clones.json"_s;
    QTemporaryDir folder;
    scratch = &folder;
    const QString home = folder.filePath(u"home"_s);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + u"/.local/share"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + u"/.cache"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString helpers = home + u"/Applications/Parvel.app/Contents/Helpers"_s;
    QDir().mkpath(helpers);
    QFile::copy(u"/bin/true"_s, helpers + u"/parvel-launcher"_s);
    Workshop::application = makeApplication(u"Bench Notes"_s, u"/bin/true"_s);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
