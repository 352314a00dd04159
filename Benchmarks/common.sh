# Sourced by the benchmark scripts: the Release build they share and the table row each adds.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PARVEL_BENCH_BUILD_DIR:-$root/build-bench}

# Builds the given targets in Release into $build (benchmarks on, tests off). Benchmarks/run
# builds everything once and sets PARVEL_BENCH_BUILT, so the scripts it calls skip this.
build_release() {
  [ -n "${PARVEL_BENCH_BUILT:-}" ] && return
  "$root/scripts/setup"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPARVEL_BUILD_BENCHMARKS=ON -DPARVEL_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
}

# The processes a script started in the background (remember_started), ended with the
# scratch folder when it exits, also on an error or a signal; one started with setsid is
# ended with its whole group (what it started in turn).
started_pids=()
remember_started() { started_pids=("$1" "${started_pids[@]}"); }
end_process() { # pid
  kill -TERM -- "-$1" 2>/dev/null || kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
end_started() {
  local pid
  for pid in "${started_pids[@]}"; do end_process "$pid"; done
  started_pids=()
}
clean_up_on_exit() {
  end_started
  [ -n "${scratch:-}" ] && rm -rf "$scratch"
  return 0
}

# A temporary home for one benchmark, removed on exit with what it started; sets $scratch and
# the XDG folders.
make_scratch_home() {
  scratch=$(mktemp -d)
  trap clean_up_on_exit EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
  export XDG_CACHE_HOME="$scratch/home/.cache"
  mkdir -p "$HOME"
}

# A private X display (1920 x 1200) with openbox managing it, as a user's desktop has a window
# manager; both ended on exit (after make_scratch_home). Sets DISPLAY for Qt's X11 platform.
# The display's number is $PARVEL_BENCH_DISPLAY when set (on a machine shared with others),
# else the first free one.
start_private_display() {
  local number
  if [ -n "${PARVEL_BENCH_DISPLAY:-}" ]; then
    number=${PARVEL_BENCH_DISPLAY#:}
    Xvfb ":$number" -nolisten tcp -screen 0 1920x1200x24 2>/dev/null &
    remember_started $!
  else
    mkfifo "$scratch/display"
    # Xvfb writes its display number once it accepts connections.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1200x24 3>"$scratch/display" 2>/dev/null &
    remember_started $!
    read -r number <"$scratch/display"
  fi
  export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  wait_for_x_client xprop -root || { echo "Xvfb did not start on $DISPLAY" >&2; return 1; }
  # openbox reads its theme from the system's data folders, which a benchmark's own
  # XDG_DATA_DIRS may leave out: without them it exits.
  XDG_DATA_DIRS=/usr/local/share:/usr/share openbox --sm-disable >/dev/null 2>&1 &
  remember_started $!
  local manager=$!
  wait_for_x_client sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" && sleep 0.5 && kill -0 "$manager" ||
    { echo "openbox did not start on $DISPLAY" >&2; return 1; }
}

# Runs the command every 50 ms until it succeeds, for at most 20 s.
wait_for_x_client() {
  local tries
  for tries in $(seq 400); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# Compiles a small Qt program into $scratch/<name> (after make_scratch_home), the floor of a
# program on those Qt modules, as the baseline of a whole-program row: the includes, then the
# body of main(argc, argv). Usage: compile_qt_program name "Qt6Core Qt6Widgets" includes body
compile_qt_program() {
  printf '%s\nint main(int argc, char **argv) { %s }\n' "$3" "$4" >"$scratch/$1.cpp"
  # shellcheck disable=SC2046,SC2086
  c++ -O2 -fPIC -o "$scratch/$1" "$scratch/$1.cpp" $(pkg-config --cflags --libs $2)
}

# A store of the given number of stopped clones in $XDG_DATA_HOME/Parvel (after
# make_scratch_home), shaped as real ones: a few made by `parvel-cli create` and `create-web`
# with varied options (badges, colours, strategies, appearance, erase and restart switches),
# copied with their own ids, names, paths, counts, dates, previews on disk and, for some,
# arguments and environment. Builds the two command-line programs.
write_clone_store() { # count
  build_release parvel-cli parvel-cli-graphics
  local seed="$scratch/seed"
  mkdir -p "$seed/bin" "$seed/Apps/Bench Notes.app/Contents/MacOS"
  cp "$build/bin/parvel-cli" "$build/bin/parvel-cli-graphics" "$build/bin/libparvel-session.so" "$seed/bin/"
  printf '#!/bin/sh\nexit 0\n' >"$seed/bin/parvel-launcher"
  printf '#!/bin/sh\nexit 0\n' >"$seed/Apps/Bench Notes.app/Contents/MacOS/BenchNotes"
  chmod 755 "$seed/bin/parvel-launcher" "$seed/Apps/Bench Notes.app/Contents/MacOS/BenchNotes"
  cat >"$seed/Apps/Bench Notes.app/Contents/Info.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>org.example.bench-notes</string>
<key>CFBundleExecutable</key><string>BenchNotes</string>
<key>CFBundleName</key><string>Bench Notes</string>
</dict></plist>
PLIST
  local made="$seed/made"
  rm -rf "$made" "$XDG_DATA_HOME/Parvel/clones.json"
  local app="$seed/Apps/Bench Notes.app"
  {
    "$seed/bin/parvel-cli" create "$app" --count 3 --badge W --color '#10B981' --no-dock --output "$made"
    "$seed/bin/parvel-cli" create "$app" --name Personal --strategy home --appearance dark --auto-restart --no-dock --output "$made"
    "$seed/bin/parvel-cli" create "$app" --name Scratch --erase-on-exit --appearance light --no-dock --output "$made"
    "$seed/bin/parvel-cli" create-web "https://mail.example.com/inbox" --count 2 --color '#EF4444' --no-dock --output "$made"
  } >/dev/null
  python3 - "$XDG_DATA_HOME/Parvel/clones.json" "$1" "$HOME" <<'PY'
import copy, json, os, sys, uuid
path, count, home = sys.argv[1], int(sys.argv[2]), sys.argv[3]
seeds = json.load(open(path))
clones = []
for i in range(count):
    clone = copy.deepcopy(seeds[i % len(seeds)])
    ident = str(uuid.UUID(int=i + 1, version=4)).upper()
    name = "%s %05d" % (clone["name"], i)
    # Every clone has its preview on disk, as made ones do: its seed's, linked.
    preview = "%s/.local/share/Parvel/Thumbnails/%s.png" % (home, ident.lower())
    if os.path.isfile(clone.get("previewIconPath", "")) and not os.path.exists(preview):
        os.makedirs(os.path.dirname(preview), exist_ok=True)
        os.link(clone["previewIconPath"], preview)
    clone.update({"id": ident, "name": name, "launchCount": i % 97,
                  "profileDirectoryPath": "%s/ParvelData/clone-%05d" % (home, i),
                  "shortcutBundlePath": "%s/Applications/Parvel Apps/%s.app" % (home, name),
                  "previewIconPath": preview,
                  "createdAt": "2026-%02d-%02dT%02d:%02d:00Z" % (i % 12 + 1, i % 28 + 1, i % 24, i % 60)})
    if i % 3 == 0:
        clone["lastLaunchedAt"] = "2026-12-%02dT10:00:00Z" % (i % 28 + 1)
    if i % 4 == 0:
        clone["customArguments"] = ["--profile-name", name, "--window-size=1280,800"]
        clone["environmentVariables"] = [{"key": "LANG", "value": "en_US.UTF-8"}, {"key": "MY_TOKEN_DIR", "value": "/tmp/%d" % i}]
    if i % 5 == 0:
        clone["notes"] = "Account number %d, used for the weekly reports." % i
    clones.append(clone)
with open(path, "w") as out:
    json.dump(clones, out, indent=2, sort_keys=True, ensure_ascii=False, separators=(",", " : "))
PY
}

# The given number of installed desktop entries in $scratch/entries (after make_scratch_home),
# the desktop-entry-scan benchmark's (a few programs shared among them, one a wrapper script),
# named by XDG_DATA_DIRS. Builds that benchmark.
write_desktop_entries() { # count
  build_release desktop-entry-scan-benchmark
  rm -rf "$scratch/entries"
  "$build/bin/desktop-entry-scan-benchmark" --write-entries "$1" "$scratch/entries"
  export XDG_DATA_DIRS="$scratch/entries/share"
}

# The command-line programs copied beside a stand-in launcher that does nothing: creation and
# import only copy the launcher into the shortcuts. Sets $cli.
install_cli_with_stand_in_launcher() {
  mkdir -p "$scratch/bin"
  cp "$build/bin/parvel-cli" "$build/bin/parvel-cli-graphics" "$build/bin/libparvel-session.so" "$scratch/bin/"
  printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/parvel-launcher"
  chmod 755 "$scratch/bin/parvel-launcher"
  cli="$scratch/bin/parvel-cli"
}

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Times whole programs round by round, the first of each round rotating (alternate.py; its
# summary goes to standard error). Usage: alternate_runs --runs N --export-json FILE NAME COMMAND ...
alternate_runs() { python3 "$root/Benchmarks/alternate.py" "$@" >&2; }

# The median over the rounds of an expression of each round's times in milliseconds, from an
# alternate_runs export, its commands named a, b, c… in order; "cpu" takes CPU times (user +
# system) instead of wall times. Usage: paired_median_ms file wall|cpu 'a - b - c'
paired_median_ms() {
  python3 -c 'import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
key = "cpu_times" if sys.argv[2] == "cpu" else "times"
rounds = zip(*(r[key] for r in results))
print("%.2f" % statistics.median(eval(sys.argv[3], {}, {chr(97 + i): t * 1e3 for i, t in enumerate(r)}) for r in rounds))' "$@"
}

# The median wall time and the median CPU time (user + system) of each command of an
# alternate_runs export, in milliseconds: "wall cpu" per line.
alternate_medians_ms() {
  python3 -c 'import json, statistics, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%.2f %.2f" % (r["median"] * 1e3, statistics.median(r["cpu_times"]) * 1e3))' "$1"
}

# "met" or "MISSED": whether value compares to the target as asked ("<" or "<=").
verdict() { # value operator target
  [ -n "$1" ] || { echo "no result"; return; }
  awk -v v="$1" -v o="$2" -v t="$3" 'BEGIN { ok = (o == "<") ? (v < t) : (v <= t); print ok ? "met" : "MISSED" }'
}

# One row of the table Benchmarks/run prints (appended to $PARVEL_BENCH_ROWS when set):
# benchmark, result (median), baseline, ratio to the baseline, target, verdict. "—" marks none.
# The machine's load (one-minute average) as the row is written goes beside it: on a shared
# machine a verdict means little without it.
table_row() {
  [ -n "${PARVEL_BENCH_ROWS:-}" ] &&
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" "$(cut -d' ' -f1 /proc/loadavg)" >>"$PARVEL_BENCH_ROWS"
  return 0
}

# Runs a Google Benchmark program of $build/bin with its repetitions summarised, then prints
# "name<TAB>median ms" per benchmark. Extra arguments go to the program.
benchmark_medians_ms() { # program [flags...]
  local program=$1 out
  shift
  out=$(mktemp)
  "$build/bin/$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json "$@" >&2
  python3 -c 'import json,sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].removesuffix("/real_time")
        print("%s\t%.2f" % (name, b["real_time"] * scale[b["time_unit"]]))' "$out"
  rm -f "$out"
}

# The value of one name in "name<TAB>value" lines on standard input.
pick() { awk -F '\t' -v n="$1" '$1 == n { print $2 }'; }
