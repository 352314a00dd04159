#pragma once

#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QFutureWatcher>

#include <benchmark/benchmark.h>

#include <memory>

// What the studio's widget benchmarks share: waiting for a view-model task, the memory a view
// added, and the first show of a pane.
namespace StudioBenchmarking {

// Waits for the task, then lets what it published reach the views.
inline void waitForTask(const QFuture<void> &future)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    QCoreApplication::processEvents();
}

// This process's resident memory (VmRSS), in MB.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Times the first show of a new Pane over the model (made, laid out, its visible cards built),
// 900 by 800; counts the cards `countCards` finds and the memory the pane added.
template <class Pane, class CountCards>
void timeFirstShows(benchmark::State &state, CloneStudioViewModel &model, CountCards countCards)
{
    double cards = 0;
    double addedMegabytes = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        auto pane = std::make_unique<Pane>(model);
        pane->resize(900, 800);
        pane->show();
        QCoreApplication::processEvents();
        cards = double(countCards(*pane));
        addedMegabytes = residentMegabytes() - before;
        state.PauseTiming();
        pane.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
    state.counters["paneMB"] = addedMegabytes;
}

} // namespace StudioBenchmarking
