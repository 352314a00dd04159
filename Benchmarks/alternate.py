#!/usr/bin/env python3
"""Times whole programs round by round: each round runs every command once, the first of the
round moving one place each round, so every command sees the same machine and none always
runs first (on a shared machine, hyperfine's one block per command lets load and caches
favour one). Writes hyperfine's export shape (results[]: command, median, mean, user and
system in seconds, times), each result also with its per-run CPU times (cpu_times), and
prints a summary to standard error.

Usage: alternate.py [--runs N] [--warmup N] [--ignore-failure] --export-json FILE
                    NAME COMMAND [NAME COMMAND ...]
A COMMAND is split as a shell would split it (shlex), but no shell runs it."""
import argparse
import json
import os
import shlex
import statistics
import sys
import time


def run_once(argv, ignore_failure):
    """Wall seconds and CPU seconds (user, system) of one run, its output dropped."""
    null = os.open(os.devnull, os.O_RDWR)
    try:
        start = time.perf_counter_ns()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = (time.perf_counter_ns() - start) / 1e9
    finally:
        os.close(null)
    if os.waitstatus_to_exitcode(status) != 0 and not ignore_failure:
        sys.exit("%s ended with status %d" % (shlex.join(argv), os.waitstatus_to_exitcode(status)))
    return wall, usage.ru_utime, usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--warmup", type=int, default=5)
    parser.add_argument("--ignore-failure", action="store_true")
    parser.add_argument("--export-json", required=True)
    parser.add_argument("pairs", nargs="+", metavar="NAME COMMAND")
    options = parser.parse_args()
    if len(options.pairs) % 2:
        parser.error("every command needs a name")
    names = options.pairs[0::2]
    commands = [shlex.split(c) for c in options.pairs[1::2]]
    runs = [[] for _ in commands]
    for round_ in range(options.warmup + options.runs):
        first = round_ % len(commands)
        for i in list(range(first, len(commands))) + list(range(first)):
            timing = run_once(commands[i], options.ignore_failure)
            if round_ >= options.warmup:
                runs[i].append(timing)
    results = []
    for name, timings in zip(names, runs):
        walls = [w for w, _, _ in timings]
        results.append({"command": name, "median": statistics.median(walls), "mean": statistics.fmean(walls),
                        "user": statistics.fmean(u for _, u, _ in timings),
                        "system": statistics.fmean(s for _, _, s in timings),
                        "times": walls, "cpu_times": [u + s for _, u, s in timings]})
        print("%-24s median %8.2f ms, CPU %8.2f ms (%d runs, alternated)" % (
            name, results[-1]["median"] * 1e3, statistics.median(results[-1]["cpu_times"]) * 1e3, len(walls)),
            file=sys.stderr)
    with open(options.export_json, "w") as out:
        json.dump({"results": results}, out)


if __name__ == "__main__":
    main()
