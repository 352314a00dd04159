// Switching the studio's language to the one with the biggest shipped pack, offscreen: the
// main window with a clone's inspector open, the pack read from disk (the cached catalogs
// dropped first) and every view rebuilt; goal under 100 ms. The same switch to Turkish, which
// reads no pack, is the baseline. Also the pack alone, read and compiled into a catalog, from
// its .json and from an .json.lzfse made of it.
#include "OffscreenBenchmarkMain.h"
#include "Parvel/Window/MainCloneStudioView.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Platform/Lzfse/Lzfse.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir *scratch = nullptr;

class BenchEngine : public CloneStudioEngine {
public:
    QImage composePreviewImage(const CloneInstance &) const override
    {
        QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 140, 255));
        return image;
    }
};

QFileInfo biggestPack()
{
    const QDir folder(Platform::Bundle::main().resourcesPath() + u"/Localizations"_s);
    const QFileInfoList packs = folder.entryInfoList({u"*.json"_s}, QDir::Files, QDir::Size);
    if (packs.isEmpty())
        qFatal("no language packs beside the program");
    return packs.first();
}

VantoLanguage biggestPackLanguage() { return *VantoLanguage::fromRawValue(biggestPack().completeBaseName()); }

// Arg 0: the language of the biggest pack; arg 1: Turkish.
void SwitchLanguage(benchmark::State &state)
{
    const QString root = scratch->filePath(u"store"_s);
    QList<CloneInstance> clones;
    for (int i = 0; i < 20; ++i) {
        CloneInstance clone;
        clone.name = u"Clone %1"_s.arg(i);
        clone.sourceAppName = u"Notes"_s;
        clone.shortcutBundlePath = scratch->filePath(u"Shortcuts/"_s + clone.name + u".app"_s);
        clones.append(clone);
    }
    ParvelStore(root).saveClones(clones);
    CloneStudioServices services;
    services.storeRoot = root;
    services.runtimeDirectory = scratch->filePath(u"runtime"_s);
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    services.engine = std::make_shared<BenchEngine>();
    CloneStudioViewModel model(std::move(services));
    model.setLanguage(VantoLanguage::en);
    QMainWindow window;
    window.setCentralWidget(new MainCloneStudioView(model, VantoProductPalette::deepCobalt));
    window.resize(1320, 840);
    window.show();
    model.setSelectedCloneID(clones.first().id);
    QCoreApplication::processEvents();

    const VantoLanguage language = state.range(0) ? VantoLanguage(VantoLanguage::tr) : biggestPackLanguage();
    for (auto _ : state) {
        VantoLocalizationStore::shared().reloadCatalogs();
        model.setLanguage(language);
        QCoreApplication::processEvents();
        state.PauseTiming();
        model.setLanguage(VantoLanguage::en);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(language.rawValue().toStdString());
    state.counters["packKB"] = state.range(0) ? 0 : double(biggestPack().size()) / 1024;
}
BENCHMARK(SwitchLanguage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: the pack as shipped (.json); arg 1: the same compressed (.json.lzfse).
void LoadTheBiggestPack(benchmark::State &state)
{
    const QFileInfo pack = biggestPack();
    const QString folder = scratch->filePath(state.range(0) ? u"lzfse"_s : u"json"_s);
    QDir().mkpath(folder);
    QFile source(pack.filePath());
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    // Under a code of its own, so the store finds no other pack of it in its other folders.
    QFile copy(folder + (state.range(0) ? u"/bench.json.lzfse"_s : u"/bench.json"_s));
    copy.open(QIODevice::WriteOnly | QIODevice::Truncate);
    copy.write(state.range(0) ? Platform::Lzfse::compress(bytes, Platform::Lzfse::BlockKind::LzfseV2) : bytes);
    copy.close();
    VantoLocalizationStore store({folder});
    if (store.loadCatalogFromDisk(u"bench"_s).isEmpty())
        state.SkipWithError("the pack did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.loadCatalogFromDisk(u"bench"_s));
    state.counters["fileKB"] = double(copy.size()) / 1024;
}
BENCHMARK(LoadTheBiggestPack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv, scratch); }
