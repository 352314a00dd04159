// The suite widgets ask, on every rebuild, whether Kilnor, Dravon and Sorrelin have a tool and
// whether they run. Goal: all six answers in under 5 ms with 500 processes running.
#include "VantoKit/Suite/VantoSuiteApp.h"

#include "Platform/Formats/PropertyList.h"
#include "Platform/Processes/RunningApplications.h"

#include "BareProcessScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kProcesses = 500;

pid_t spawn(const QByteArray &program)
{
    char duration[] = "3600";
    QByteArray path = program;
    char *argv[] = {path.data(), duration, nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

// A temporary home with Kilnor and Dravon installed, Kilnor running (its executable is a copy
// of sleep), Kilnor's tool in ~/.local/bin, and 499 other processes.
class Machine {
public:
    Machine()
    {
        const QString home = m_dir.path();
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
        for (const QString &name : {QStringLiteral("Kilnor"), QStringLiteral("Dravon")}) {
            const QString contents = home + QStringLiteral("/Applications/") + name + QStringLiteral(".app/Contents");
            QDir().mkpath(contents + QStringLiteral("/MacOS"));
            Platform::PropertyList::writeFile(contents + QStringLiteral("/Info.plist"),
                                              QVariantMap{{QStringLiteral("CFBundleIdentifier"),
                                                           QStringLiteral("com.tavenmoor.") + name.toLower()},
                                                          {QStringLiteral("CFBundleExecutable"), name}});
            QFile::copy(QStringLiteral("/bin/sleep"), contents + QStringLiteral("/MacOS/") + name);
        }
        QDir().mkpath(home + QStringLiteral("/.local/bin"));
        QFile::copy(QStringLiteral("/bin/true"), home + QStringLiteral("/.local/bin/kilnor-cli"));
        m_pids.push_back(spawn(QFile::encodeName(home + QStringLiteral("/Applications/Kilnor.app/Contents/MacOS/Kilnor"))));
        for (int i = 1; i < kProcesses; ++i)
            m_pids.push_back(spawn("/bin/sleep"));
        QThread::msleep(300); // let every child finish starting
    }
    ~Machine()
    {
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }

private:
    QTemporaryDir m_dir;
    std::vector<pid_t> m_pids;
};

const VantoSuiteApp kProbed[] = {VantoSuiteApp::kilnor, VantoSuiteApp::dravon, VantoSuiteApp::sorrelin};

void SuiteProbeOfThreeSiblings(benchmark::State &state)
{
    for (auto _ : state) {
        const Platform::RunningApplications::SharedLook look;
        for (const VantoSuiteApp app : kProbed) {
            bool available = app.isCLIAvailable();
            bool running = app.isRunning();
            benchmark::DoNotOptimize(available);
            benchmark::DoNotOptimize(running);
        }
    }
}
BENCHMARK(SuiteProbeOfThreeSiblings)->Unit(benchmark::kMillisecond);

// The floor under three running tests that each look afresh: three times, a listing of /proc
// and the executable link of every process, and nothing else.
void ThreeBareProcessScans(benchmark::State &state)
{
    for (auto _ : state)
        for (int scan = 0; scan < 3; ++scan)
            bareProcessScan();
}
BENCHMARK(ThreeBareProcessScans)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Machine machine;
    const VantoSuiteApp kilnor = VantoSuiteApp::kilnor, dravon = VantoSuiteApp::dravon;
    if (!kilnor.isRunning() || !kilnor.isCLIAvailable() || dravon.isRunning() || !dravon.isInstalled()) {
        std::fprintf(stderr, "the machine is not set up as intended\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
