#pragma once

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>

#include <dirent.h>
#include <unistd.h>

// The floor under any look at the running processes: a listing of /proc and the executable
// link of every process, nothing else.
inline void bareProcessScan()
{
    char target[PATH_MAX];
    char path[300];
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent *entry = ::readdir(proc)) {
        std::snprintf(path, sizeof path, "/proc/%s/exe", entry->d_name);
        benchmark::DoNotOptimize(::readlink(path, target, sizeof target));
    }
    ::closedir(proc);
}
