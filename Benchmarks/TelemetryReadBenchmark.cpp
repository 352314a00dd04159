// What a suite host reads every second or two: the seven live statuses, the live tiles of all
// 50 applications and the memory summary. Goal: all of it in under 5 ms.
#include "VantoKit/Suite/VantoSuiteTelemetryBus.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <unistd.h>

namespace {

// A home whose telemetry folder holds fresh files of a running sender (this process).
class Telemetry {
public:
    // Publishes seven statuses and one tile per application while the object is being built, so a
    // finished Telemetry can be read at once. The bus is a member and therefore already exists
    // when this body runs.
    Telemetry()
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral(".local/share")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral(".cache")).toUtf8());
        // The same timestamp and process id go into all of the records, so they age together and
        // name a process that exists for as long as the benchmark runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const qint32 self = qint32(::getpid());
        KilnorLiveStatus memory;
        memory.timestamp = now;
        memory.senderPID = self;
        memory.diskPoolNames = {QStringLiteral("Pool")};
        bus.publishRAMStatus(memory, false);
        bus.publishPulseStatus({now, self, 12, 3, 60, 0, 48, {}, 51, 1200, {}, 90, QStringLiteral("nominal"), 98});
        bus.publishKillStatus({now, self, 512, 0, 2, {}, 1, {4242}, {}, 0, 17});
        // The list constructor repeats one item, which gives eight equal audio applications.
        bus.publishMixerStatus(CorvathLiveStatus::make(now, self, 0.8, QStringLiteral("Speakers"),
                                                       QList<CorvathAudioAppItem>(8, CorvathAudioAppItem::make(
                                                           QStringLiteral("1"), QStringLiteral("com.example.a"),
                                                           QStringLiteral("A"), true, false, 1, 0.5f))),
                               false);
        bus.publishMusicStatus(PelloryLiveStatus::make(now, self, QStringLiteral("Song"), QStringLiteral("Artist"),
                                                       QStringLiteral("Album"), QStringLiteral("Hi-Res"), true, 30, 120, 0.5),
                               false);
        DunmarrowLiveStatus focus;
        focus.timestamp = now;
        focus.senderPID = self;
        bus.publishFocusStatus(focus, false);
        PondrelLiveStatus tasks;
        tasks.timestamp = now;
        tasks.senderPID = self;
        tasks.miniPanelFrame = VantoScreenRect::make(10, 20, 300, 200);
        bus.publishTaskStatus(tasks, false);
        for (const VantoSuiteApp app : VantoSuiteApp::allCases())
            bus.publishLiveTile(VantoLiveActivityTile::make(app, now, self, app.rawValue(), app.rawValue(),
                                                            QStringLiteral("2.1 GB"), QStringLiteral("of 16 GB"), 0.4,
                                                            std::nullopt, VantoLiveActivityTile::Tone::active, 5),
                                false);
    }

    QTemporaryDir m_dir;
    // Has to stay below m_dir, which supplies its path: members are built in this order and
    // destroyed in reverse, so the bus is gone before the folder is removed.
    VantoSuiteTelemetryBus bus{m_dir.filePath(QStringLiteral("SuiteTelemetry"))};
};

// A benchmark function receives nothing but its state, so main leaves the address of its local
// Telemetry here before the first read.
Telemetry *telemetry = nullptr;

// Everything a host polls, read once.
int readEverything(const QDateTime &now)
{
    const VantoSuiteTelemetryBus &bus = telemetry->bus;
    // Each has_value() adds 0 or 1, so this sum is 7 when no status is missing.
    int found = bus.readRAMStatus(now, 60).has_value() + bus.readPulseStatus(now, 60).has_value() +
                bus.readKillStatus(now, 60).has_value() + bus.readMixerStatus(now, 60).has_value() +
                bus.readMusicStatus(now, 60).has_value() + bus.readFocusStatus(now, 60).has_value() +
                bus.readTaskStatus(now, 60).has_value();
    found += int(bus.readLiveTiles(now, 60).size());
    // The flag adds the last 1: 7 statuses + 50 tiles + 1 make the 58 that main expects.
    found += bus.readVirtualMemorySummary(now).isKilnorRunning;
    return found;
}

void TelemetryReadOfSevenStatusesFiftyTilesAndTheSummary(benchmark::State &state)
{
    for (auto _ : state) {
        // The time is taken anew in each pass, as a polling host would do, and the count goes to
        // DoNotOptimize so that the reads cannot be dropped as unused.
        int found = readEverything(QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(TelemetryReadOfSevenStatusesFiftyTilesAndTheSummary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Telemetry files;
    telemetry = &files;
    // One untimed read before measuring. A record that cannot be read would make the benchmark
    // look faster than it is, so with one tile missing the count is 57 and the program ends with 1
    // instead of timing.
    if (const int found = readEverything(QDateTime::currentDateTimeUtc()); found != 7 + 50 + 1) {
        std::fprintf(stderr, "read %d of the 58 records\n", found);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
