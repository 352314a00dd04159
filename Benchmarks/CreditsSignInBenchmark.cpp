// The browser sign-in's wait for its loopback callback: the CPU time the process spends while
// a sign-in waits 10 s for nothing (goal: under 10 ms: one poll per round, no busy loop), and
// how long a cancel takes to end the wait. Both are reported as the benchmark's time.
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <thread>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A sign-in on its own thread that waits for a browser that never comes.
struct WaitingSignIn {
    explicit WaitingSignIn(VantoCreditsAccountManager &manager, double timeoutSeconds)
    {
        auto ready = std::make_shared<std::promise<void>>();
        listening = ready->get_future();
        thread = std::thread([&manager, timeoutSeconds, ready, token = stop.get_token()] {
            try {
                manager.startOneClickSignIn(u"http://127.0.0.1:9/portal"_s, timeoutSeconds, false, false,
                                            [ready](const QUrl &) { ready->set_value(); }, token);
            } catch (const VantoCreditsError &) {
            }
        });
    }
    ~WaitingSignIn()
    {
        stop.request_stop();
        finish();
    }
    void finish()
    {
        if (thread.joinable())
            thread.join();
    }
    std::stop_source stop;
    std::future<void> listening;
    std::thread thread;
};

void IdleBrowserSignInFor10sCpuMs(benchmark::State &state)
{
    QTemporaryDir folder;
    VantoCreditsAccountManager manager(folder.path());
    // The first sign-in of a process loads the language and the application's name.
    WaitingSignIn(manager, 180).listening.wait();
    for (auto _ : state) {
        WaitingSignIn signIn(manager, 10);
        signIn.listening.wait();
        const double before = processCpuSeconds();
        signIn.finish();
        state.SetIterationTime(processCpuSeconds() - before);
    }
}
BENCHMARK(IdleBrowserSignInFor10sCpuMs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void CancelEndsTheWait(benchmark::State &state)
{
    QTemporaryDir folder;
    VantoCreditsAccountManager manager(folder.path());
    for (auto _ : state) {
        WaitingSignIn signIn(manager, 180);
        signIn.listening.wait();
        const auto start = std::chrono::steady_clock::now();
        signIn.stop.request_stop();
        signIn.finish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(CancelEndsTheWait)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
