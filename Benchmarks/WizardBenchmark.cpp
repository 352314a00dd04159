// The creation wizard, offscreen:
// - one keystroke in the picker's search with 500 installed applications, every one of them
//   matching (filtered, the tile strip refilled, laid out and painted; icons from the cache);
//   goal under 16 ms;
// - one keystroke in a copy's label with 10 copies (the state changed, the card brought up to
//   date and painted); goal under 16 ms; counter: previews composed per keystroke.
#include "OffscreenBenchmarkMain.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"
#include "Parvel/Wizard/MultiCopyCard.h"
#include "ParvelCore/Builder/CloneIconComposer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Dereferenced by makeModel and both benchmarks for their paths, so it must point to a folder
// before the first of them runs. main passes it to the shared runner.
QTemporaryDir *scratch = nullptr;

// Answers with the same flat 64 × 64 image for whatever path is asked, so no icon has to be read
// from an application on disk.
class BenchEngine : public CloneStudioEngine {
public:
    std::optional<QImage> applicationIcon(const QString &) const override
    {
        QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
        icon.fill(QColor(90, 140, 255));
        return icon;
    }
};

// Keeps the store and the runtime folder inside the scratch folder, away from the user's own data.
std::unique_ptr<CloneStudioViewModel> makeModel()
{
    CloneStudioServices services;
    services.storeRoot = scratch->filePath(u"store"_s);
    services.runtimeDirectory = scratch->filePath(u"runtime"_s);
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(nullptr);
    services.engine = std::make_shared<BenchEngine>();
    return std::make_unique<CloneStudioViewModel>(std::move(services));
}

// Handling events can post further ones, so the queue is run three times. It does not wait for
// events still to come.
void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

void PickerKeystrokeWith500Apps(benchmark::State &state)
{
    const auto model = makeModel();
    QList<InstalledApp> apps;
    for (int i = 0; i < 500; ++i) {
        InstalledApp app;
        app.name = u"App %1"_s.arg(i);
        app.path = scratch->filePath(u"Applications/App %1.app"_s.arg(i));
        app.bundleIdentifier = u"com.example.app%1"_s.arg(i);
        apps.append(app);
    }
    model->setInstalledApps(apps);
    // Every icon in the cache first.
    int ready = 0;
    // Connected before the first icon is asked for, so that no signal is missed. The loop below
    // sleeps between events and ends once 500 signals have been counted.
    QObject::connect(model.get(), &CloneStudioViewModel::appIconReady, [&ready] { ++ready; });
    for (const InstalledApp &app : std::as_const(apps))
        model->appIcon(app);
    while (ready < int(apps.size()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const VantoProductPalette palette(VantoProductPalette::deepCobalt);
    // Declared after the model it refers to, so it is destroyed first.
    CreateCloneWizardSheet sheet(*model, CloneKind::appInstance, std::nullopt, palette, palette.accentColor());
    sheet.show();
    auto *search = sheet.findChild<QLineEdit *>(u"appSearchField"_s);
    // The strip holds a tile for every application once the widest search has been seen.
    sheet.uiState().setAppSearch(u"com"_s);
    // Lets the filled strip lay itself out here, outside the timed loop.
    settle();
    const QString typed = u"com.example.app"_s;
    int length = 0;
    for (auto _ : state) {
        // Walks through the 15 prefixes of the typed text: 0 becomes 1, 14 becomes 15, and 15 % 15
        // + 1 starts again at 1. Each prefix occurs in all 500 bundle identifiers, so the strip
        // never shrinks.
        length = length % int(typed.size()) + 1;
        const QString text = typed.left(length);
        search->setText(text);
        // QLineEdit::setText() does not emit textEdited, which Qt reserves for typing, so the
        // signal is sent by hand.
        emit search->textEdited(text);
        // repaint() paints at once where update() would only schedule it. The event pass after it
        // brings in whatever the keystroke posted.
        sheet.repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(PickerKeystrokeWith500Apps)->Unit(benchmark::kMillisecond)->UseRealTime();

void CopyLabelKeystrokeWith10Copies(benchmark::State &state)
{
    CreateWizardUIState wizard(CloneKind::appInstance, std::nullopt, true, false, scratch->filePath(u"Data"_s),
                               VantoLanguage::en);
    wizard.setInstanceCount(10);
    MultiCopyCard card(wizard, VantoLanguage::en, QColor(90, 140, 255), {});
    int composed = 0;
    // Counts the call and then composes the real preview, so the time still includes the
    // composing.
    card.setComposer([&composed](CloneKind kind, const std::optional<QString> &path, const QString &name,
                                 const std::optional<QString> &address, const IconStyleConfig &style,
                                 const DockEffectSettings &effect, double phase, int pixelSize) {
        ++composed;
        return CloneIconComposer::composePreviewImage(kind, path, name, address, style, effect, phase, pixelSize);
    });
    card.resize(740, 200);
    card.show();
    settle();
    auto *field = card.findChild<QLineEdit *>(u"copyLabel4"_s);
    // Drops the previews composed while the card was first shown, leaving those caused by
    // keystrokes.
    composed = 0;
    qint64 keystrokes = 0;
    for (auto _ : state) {
        // Runs from "Copy 0" to "Copy 999" and round again, so the text differs from the one
        // before and each pass is a real change.
        const QString text = u"Copy "_s + QString::number(keystrokes++ % 1000);
        field->setText(text);
        emit field->textEdited(text);
        card.repaint();
    }
    // Without a single pass the counter is 0 rather than a division by zero. As an example, 20
    // previews over 10 keystrokes give 2.
    state.counters["composedPerKeystroke"] = keystrokes ? double(composed) / double(keystrokes) : 0;
}
BENCHMARK(CopyLabelKeystrokeWith10Copies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv, scratch); }
