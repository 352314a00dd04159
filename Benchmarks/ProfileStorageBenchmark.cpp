// Storage size and copy of a 10,000-file profile, against `du -s` and `cp -a` on the same data.
// Goals: measuring within 1.5x of du, copying within 1.1x of cp. Wall-clock times; the tools
// are run as child processes, so their start-up is part of their time.
//
// The profile is made once in a temporary folder ($TMPDIR, else /tmp) and removed at the end.
#include "ParvelCore/Runtime/StorageAndCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds one synthetic profile tree on disk, then has four registered benchmarks read it: two
// measure its size, two copy it, each pairing the in-process routine with a command-line tool. The
// tree's location is shared through two file-level paths, which main must set before the tree is
// made and before a benchmark runs. The size benchmarks only read the tree, and the copy
// benchmarks write to a sibling folder, so each one sees the same input.
extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr int folderCount = 20;
constexpr int subfolderCount = 10;
constexpr int filesPerSubfolder = 50; // 20 x 10 x 50 = 10,000 files

fs::path workFolder;
fs::path profile;

// Sizes like a browser profile's: mostly small cache entries, a few large databases.
void makeProfile()
{
    // A fixed seed and wrapping 32-bit arithmetic give the same sequence, and so the same file
    // sizes, on each run.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Each file is a prefix of this buffer, so no size chosen below may exceed its 262,144 bytes.
    std::vector<char> bytes(256 * 1024, 'x');
    const auto numbered = [](const char *prefix, int number) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", prefix, number);
        return std::string(name);
    };
    for (int f = 0; f < folderCount; ++f) {
        for (int s = 0; s < subfolderCount; ++s) {
            const fs::path folder = profile / numbered("folder", f) / numbered("cache", s);
            fs::create_directories(folder);
            for (int n = 0; n < filesPerSubfolder; ++n) {
                const std::uint32_t kind = next() % 100;
                // About 80% of files get 0 to 4095 bytes, 19% get 4096 to 32767, and 1% the whole
                // buffer. For example, kind 85 followed by a draw of 30000 gives 4096 + 1328 =
                // 5424 bytes.
                const std::size_t size = kind < 80 ? next() % 4096 : kind < 99 ? 4096 + next() % 28672 : bytes.size();
                std::ofstream(folder / numbered("f", n), std::ios::binary).write(bytes.data(), std::streamsize(size));
            }
        }
    }
    fs::create_directories(profile / "Home");
    // A link leading out of the profile: du -s does not follow it and cp -a copies it as a link.
    fs::create_symlink("/tmp", profile / "Home" / "Downloads");
}

// Takes the strings by value because argv points into their own writable buffers, which must live
// until the spawn.
void runTool(std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

void storageSizeParvel(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CloneProcessCoordinator::calculateProfileSizeBytes(QString::fromStdString(profile)));
}

void storageSizeDu(benchmark::State &state)
{
    for (auto _ : state)
        runTool({"du", "-s", profile});
}

// Removal is untimed, and each pass needs it: cp -a into an existing folder would create
// copy/profile inside it instead of copy itself.
template <class Copy>
void copyInto(benchmark::State &state, Copy copy)
{
    const fs::path destination = workFolder / "copy";
    for (auto _ : state) {
        copy(destination);
        state.PauseTiming();
        fs::remove_all(destination);
        state.ResumeTiming();
    }
}

void profileCopyParvel(benchmark::State &state)
{
    copyInto(state, [](const fs::path &destination) {
        CloneProcessCoordinator::copyProfileDataSafely(QString::fromStdString(profile), QString::fromStdString(destination),
                                                       QUuid::createUuid());
    });
}

void profileCopyCp(benchmark::State &state)
{
    copyInto(state, [](const fs::path &destination) { runTool({"cp", "-a", profile, destination}); });
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const char *temp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so afterwards the string
    // holds the created folder's path.
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/parvel-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    workFolder = pattern;
    profile = workFolder / "profile";
    makeProfile();

    // Real time is needed because a child's work does not show in this process's CPU time.
    for (auto *b : {benchmark::RegisterBenchmark("StorageSize/parvel", storageSizeParvel),
                    benchmark::RegisterBenchmark("StorageSize/du -s", storageSizeDu),
                    benchmark::RegisterBenchmark("ProfileCopy/parvel", profileCopyParvel),
                    benchmark::RegisterBenchmark("ProfileCopy/cp -a", profileCopyCp)})
        b->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(workFolder);
    return 0;
}
