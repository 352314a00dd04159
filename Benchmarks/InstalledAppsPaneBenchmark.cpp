// The studio's Installed Apps pane with 5,000 scanned applications, offscreen:
// - its first show (made, laid out, the cards in view built); goal under 200 ms;
// - one keystroke in the search, every application still matching (the slowest case: no
//   card can go); goal under 200 ms;
// counters: the cards built at the first show and the resident memory the pane added.
#include "OffscreenBenchmarkMain.h"
#include "StudioBenchmarking.h"
#include "Parvel/Panes/InstalledAppsCatalogPane.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir *scratch = nullptr;

// 5,000 applications, each with an icon of its own.
class CatalogueEngine : public CloneStudioEngine {
public:
    QList<InstalledApp> scanInstalledApps() const override
    {
        QList<InstalledApp> apps;
        for (int i = 0; i < 5000; ++i) {
            InstalledApp app;
            app.name = u"Application %1"_s.arg(i, 4, 10, QLatin1Char('0'));
            app.path = u"/usr/share/applications/app-%1.desktop"_s.arg(i);
            app.bundleIdentifier = u"app-%1.desktop"_s.arg(i);
            app.engine = i % 3 ? DetectedAppEngine::nativeMacOS : DetectedAppEngine::electron;
            app.recommendedStrategy = IsolationStrategy::homeOverride;
            app.compatibilityNoteEN = u"Native Linux program. A virtual home folder keeps its XDG folders apart."_s;
            apps.append(app);
        }
        return apps;
    }
    std::optional<QImage> applicationIcon(const QString &) const override
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 140, 255));
        return image;
    }
};

std::unique_ptr<CloneStudioViewModel> makeScannedModel()
{
    CloneStudioServices services;
    services.storeRoot = scratch->filePath(u"store"_s);
    services.runtimeDirectory = scratch->filePath(u"runtime"_s);
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    services.engine = std::make_shared<CatalogueEngine>();
    auto model = std::make_unique<CloneStudioViewModel>(std::move(services));
    StudioBenchmarking::waitForTask(model->scanInstalledApps(false));
    return model;
}

void FirstShowOf5000Apps(benchmark::State &state)
{
    const auto model = makeScannedModel();
    StudioBenchmarking::timeFirstShows<InstalledAppsCatalogPane>(state, *model, [](const InstalledAppsCatalogPane &pane) {
        return pane.findChildren<QWidget *>(u"installedAppCard"_s).size();
    });
}
BENCHMARK(FirstShowOf5000Apps)->Unit(benchmark::kMillisecond)->UseRealTime();

void SearchKeystrokeIn5000Apps(benchmark::State &state)
{
    const auto model = makeScannedModel();
    InstalledAppsCatalogPane pane(*model);
    pane.resize(900, 800);
    pane.show();
    QCoreApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        model->setSearchQuery(++turn % 2 ? u"applicatio"_s : u"application"_s);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SearchKeystrokeIn5000Apps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv, scratch); }
