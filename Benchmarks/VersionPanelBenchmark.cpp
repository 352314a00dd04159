// The version-and-logs panel shown as a sheet over a full log: 2 MiB in the current file, five
// rotated files beside it, 120 rows on screen (goal: under 100 ms from construction to the
// first painted frame, offscreen).
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// 2097152 bytes. The same value is given to the logger, so the generated file and the logger's
// setting stay in step.
constexpr qint64 kFullLog = 2 * 1024 * 1024;

// Log lines of every level, oldest first, until the file holds 2 MiB.
QByteArray fullLog()
{
    QByteArray bytes;
    const VantoLogLevel levels[] = {VantoLogLevel::debug, VantoLogLevel::info, VantoLogLevel::warn, VantoLogLevel::error};
    // The size is tested before a line is added, so the result is at least kFullLog and exceeds it
    // by less than one line. The index drives the varying fields: 3725 gives minute 62 % 60 = 2
    // and second 5, stamped 12:02:05, and 3725 % 4 = 1 picks info.
    for (int index = 0; bytes.size() < kFullLog; ++index) {
        VantoLogEntry entry{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                            QStringLiteral("2024-05-01T12:%1:%2.000Z").arg(index / 60 % 60, 2, 10, QLatin1Char('0')).arg(index % 60, 2, 10, QLatin1Char('0')),
                            levels[index % 4], QStringLiteral("runtime"),
                            QStringLiteral("status refresh %1 finished for 12 clones in 4 ms; nothing changed").arg(index),
                            QStringLiteral("1.2.0"), QStringLiteral("120")};
        bytes += entry.encodedLine() + '\n';
    }
    return bytes;
}

void ShowPanelOverFullLog(benchmark::State &state)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("logs"));
    VantoAppLogger logger(QStringLiteral("Parvel"), folder, kFullLog, 5,
                          [] { return VantoAppVersion{QStringLiteral("1.2.0"), QStringLiteral("120")}; });
    // Opening a QFile for writing does not create missing folders, so this comes before the loop
    // below.
    QDir().mkpath(folder);
    // Built once and written unchanged to the six files, which keeps the generating cost out of
    // the timed loop.
    const QByteArray bytes = fullLog();
    for (const QString &path : {logger.currentLogFile(), logger.currentLogFile() + QStringLiteral(".1"),
                                logger.currentLogFile() + QStringLiteral(".2"), logger.currentLogFile() + QStringLiteral(".3"),
                                logger.currentLogFile() + QStringLiteral(".4"), logger.currentLogFile() + QStringLiteral(".5")}) {
        QFile file(path);
        // A short write counts as a failure too: a smaller log would give a time that does not
        // belong to the full one.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("could not write the log");
            return;
        }
    }
    QDir().mkpath(home.filePath(QStringLiteral("Empty.app/Contents/Resources")));
    const Platform::Bundle bundle = *Platform::Bundle::open(home.filePath(QStringLiteral("Empty.app")));

    // Nothing pauses the timer, so a pass covers building the panel, the first paint, the row
    // check and the panel's destruction.
    for (auto _ : state) {
        VantoVersionAndLogsView panel(QStringLiteral("Parvel"), {QStringLiteral("1.2.0"), QStringLiteral("120")}, logger,
                                      VantoProductPalette::deepCobalt, VantoLanguage::en, {}, [] {}, bundle);
        panel.resize(720, 560);
        panel.show();
        QApplication::processEvents();
        // grab() renders the widget into a pixmap, so the frame is really painted even with no
        // screen.
        QPixmap frame = panel.grab();
        benchmark::DoNotOptimize(frame);
        // Guards the measurement: a panel that shows fewer or more rows ends the benchmark with an
        // error instead of a time.
        if (panel.findChild<QAbstractItemView *>(QStringLiteral("logList"))->model()->rowCount() != 120) {
            state.SkipWithError("the panel does not show 120 rows");
            return;
        }
    }
}
BENCHMARK(ShowPanelOverFullLog)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen in the environment wins. This must precede QApplication, whose constructor
    // loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have by now taken out the options they know, so what remains is
    // a mistyped or unknown one.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
