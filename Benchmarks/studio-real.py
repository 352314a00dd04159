#!/usr/bin/env python3
"""Drives the real studio with real X input and measures its main thread from outside.

Starts a private Xvfb with openbox on it, a session bus of its own and the studio under strace
(its polls only, filtered in the kernel; the widget probe on, to find controls: every probe
question is asked outside a measured window), sets its window to 1600 x 1000 and then, round
by round, does what a user does: a star, a search keystroke and clearing the search, two order
changes, a `parvel-cli create` while the studio watches its store, selecting the new card,
a rename with Save & Rebuild, opening the delete sheet and deleting through it, launching the
runner clone from its card and stopping it there. Each action's measured window runs from its
input until its effect is seen from outside (the store's file changed, the clone's program
started or ended, the command ended) and a settle time after. The main thread is busy from one
poll's return to the next poll's entry; an action's figure is the longest busy span inside its
window. The floor is the same figure over windows of the idle studio. Also the studio's resident
memory once idle (no CPU spent for a second) after its start and after all rounds.

Every process it starts is ended when it ends, also on an error or a signal.

Usage: studio-real.py --parvel BIN --cli BIN --runner NAME --marker FILE --app APP
                      [--rounds N] [--heaptrack FILE | --no-trace] --out FILE
The environment (HOME, XDG folders) names the store; the clone named --runner starts a program
that writes its pid to --marker."""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SETTLE = 1.2  # seconds after an effect: what the studio does once it sees it
WAIT = 90.0   # the longest wait for anything before the run fails


class Failure(Exception):
    pass


class Interrupted(Exception):
    """A signal: never taken for a wait that gave up."""


def locate(what, find):
    """What find() answers once two looks 0.3 s apart agree: a control is clicked where it
    stays, not where a list still moving put it for a moment."""
    last = [None]

    def steady():
        now = find()
        agreed = now if now and now == last[0] else None
        last[0] = now
        return agreed
    return wait_for(what, steady, pause=0.3)


def log(*words):
    print("studio-real:", *words, file=sys.stderr, flush=True)


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def wait_for(what, condition, timeout=WAIT, pause=0.05):
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(pause)


class Processes:
    """What the run started, each in a process group of its own, ended in reverse order."""

    def __init__(self):
        self.started = []

    def start(self, argv, **options):
        process = subprocess.Popen(argv, start_new_session=True, **options)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.started):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()
        self.started.clear()


class Studio:
    def __init__(self, args, processes, scratch):
        self.args = args
        self.processes = processes
        self.scratch = scratch
        self.env = dict(os.environ)
        self.store = os.path.join(os.environ["XDG_DATA_HOME"], "Parvel", "clones.json")

    # --- the desktop ---------------------------------------------------------------------
    def start_desktop(self):
        screen = ["-nolisten", "tcp", "-screen", "0", "1920x1200x24"]
        number = os.environ.get("PARVEL_BENCH_DISPLAY", "").lstrip(":")
        if number:
            # A server of an earlier run that is still going away would answer for this one.
            wait_for("display :%s to be free" % number, lambda: not os.path.exists("/tmp/.X%s-lock" % number), timeout=30)
            server = self.processes.start(["Xvfb", ":" + number] + screen, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            # Xvfb writes its display number once it accepts connections.
            read_end, write_end = os.pipe()
            self.processes.start(["Xvfb", "-displayfd", str(write_end)] + screen, pass_fds=(write_end,),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            server = self.processes.started[-1]
            if not number:
                raise Failure("Xvfb did not start")
        self.env.update({"DISPLAY": ":" + number, "QT_QPA_PLATFORM": "xcb"})
        wait_for("Xvfb", lambda: subprocess.run(["xprop", "-root"], env=self.env, stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL).returncode == 0)
        if server.poll() is not None:
            raise Failure("Xvfb ended (status %s)" % server.returncode)
        self.env.pop("WAYLAND_DISPLAY", None)
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = runtime
        # openbox reads its theme from the system's data folders, which the benchmark's own
        # XDG_DATA_DIRS (its desktop entries) leaves out: without them it exits.
        manager = self.processes.start(["openbox", "--sm-disable"], env=dict(self.env, XDG_DATA_DIRS="/usr/local/share:/usr/share"),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("openbox", lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))
        self.window_manager = manager
        bus = self.processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

    def run(self, argv, check=False):
        done = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and done.returncode != 0:
            raise Failure("%s failed: %s" % (argv[0], done.stderr.strip()))
        return done.stdout

    # --- the studio ----------------------------------------------------------------------
    def start(self, trace_path=None):
        self.probe_path = os.path.join(self.scratch, "probe")
        env = dict(self.env, PARVEL_WIDGET_PROBE=self.probe_path)
        self.output = open(os.path.join(self.scratch, "studio-output.log"), "w")
        command = [self.args.parvel]
        if trace_path:
            # strace starts the studio with a filter in the kernel that stops only its polls:
            # attached afterwards it would stop the thread at every system call, and on a busy
            # machine each stop costs as long as strace waits for a processor.
            command = ["strace", "-f", "--seccomp-bpf", "-e", "trace=poll,ppoll", "-e", "signal=none", "-ttt", "-T",
                       "-o", trace_path] + command
        self.process = self.processes.start(command, env=env, stdout=self.output, stderr=subprocess.STDOUT)
        self.pid = wait_for("the studio's process", lambda: child_running(self.process.pid, self.args.parvel)) \
            if trace_path else self.process.pid
        window = wait_for("the studio's window", lambda: self.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)]).split())
        self.window = window[0]
        # A fixed size, so every count shows the same cards.
        self.run(["xdotool", "windowsize", "--sync", self.window, "1600", "1000"])
        self.run(["xdotool", "windowmove", "--sync", self.window, "0", "0"])
        wait_for("the clone cards", lambda: self.find("cloneRowCard"))

    def alive(self):
        if self.process.poll() is not None:
            raise Failure("the studio ended (status %s)" % self.process.returncode)
        if self.window_manager.poll() is not None:
            raise Failure("openbox ended (status %s)" % self.window_manager.returncode)

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def schedule(self):
        """The main thread's time on a processor and waiting for one so far, in seconds."""
        with open("/proc/%d/task/%d/schedstat" % (self.pid, self.pid)) as f:
            on_cpu, waiting, _ = (int(n) for n in f.read().split())
        return on_cpu / 1e9, waiting / 1e9

    def resident_mb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def resident_parts(self):
        """The resident memory by kind of mapping, in MB: the main heap, the other threads'
        heaps (the allocator puts each at a 64 MB boundary), other anonymous memory (buffers
        mapped apart, stacks), shared memory (the X server's image buffers) and files."""
        parts = {"heap": 0, "threads' heaps": 0, "anonymous": 0, "shared": 0, "files": 0}
        kind = "files"
        with open("/proc/%d/smaps" % self.pid) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 5 and "-" in fields[0] and ":" in fields[3]:
                    path = fields[5] if len(fields) > 5 else ""
                    start = int(fields[0].split("-")[0], 16)
                    kind = ("heap" if path == "[heap]"
                            else "threads' heaps" if not path and start % (64 << 20) == 0 and fields[1].startswith("rw")
                            else "anonymous" if not path or path.startswith("[")
                            else "shared" if "memfd:" in path or path.startswith("/dev/shm") else "files")
                elif fields[0] == "Rss:":
                    parts[kind] += int(fields[1]) / 1024.0
        return parts

    def idle_resident_mb(self):
        """Resident memory once no CPU time was spent for a second (at most 90 s of waiting: the
        start-up's scan ends with the heap given back)."""
        ticks, quiet_since, start = self.cpu_ticks(), time.time(), time.time()
        while time.time() - start < 90:
            time.sleep(0.1)
            now = self.cpu_ticks()
            if now != ticks:
                ticks, quiet_since = now, time.time()
            elif time.time() - quiet_since >= 1.0:
                break
        return self.resident_mb()

    # --- the probe and input -------------------------------------------------------------
    def find(self, name, prop="text"):
        """[(x, y, w, h, value)] of the shown widgets of that object name."""
        self.alive()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(20)
            try:
                s.connect(self.probe_path)
            except OSError:
                return []
            s.sendall(("%s %s\n" % (name, prop)).encode())
            answer = b""
            while not (answer == b"\n" or answer.endswith(b"\n\n")):
                chunk = s.recv(65536)
                if not chunk:
                    break
                answer += chunk
        shown = []
        for line in answer.decode("utf-8", "replace").split("\n"):
            if not line:
                break
            box, _, value = line.partition("\t")
            x, y, w, h = (int(n) for n in box.split())
            shown.append((x, y, w, h, value))
        return shown

    def card(self, name):
        """The card of the clone of that name, when shown."""
        label = next((s for s in self.find("cardName") if s[4] == name), None)
        if not label:
            return None
        return next((c for c in self.find("cloneRowCard") if inside(label, c)), None)

    def in_card(self, name, control):
        box = self.card(name)
        if not box:
            return None
        return next((s for s in self.find(control) if inside(s, box)), None)

    def point(self, shown):
        return str(shown[0] + shown[2] // 2), str(shown[1] + shown[3] // 2)

    def move_to(self, shown):
        x, y = self.point(shown)
        self.run(["xdotool", "mousemove", "--sync", x, y], check=True)

    def click(self):
        self.run(["xdotool", "click", "1"], check=True)

    def key(self, keys):
        self.run(["xdotool", "key", "--clearmodifiers", keys], check=True)

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "20", text], check=True)

    def store_stamp(self):
        try:
            st = os.stat(self.store)
            return (st.st_mtime_ns, st.st_size, st.st_ino)
        except FileNotFoundError:
            return None


def inside(inner, outer):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


class MainThreadTrace:
    """The polls of the studio's main thread, from the file strace writes for the studio and
    its threads: when each began and ended."""
    LINE = re.compile(r"^(\d+) +(\d+\.\d+) (.*)$")
    DURATION = re.compile(r"<(\d+\.\d+)>$")

    def __init__(self, path, pid):
        self.path, self.pid = path, pid

    def busy_spans(self):
        """(start, end) of every span between a poll's return and the next poll's entry."""
        polls, pending = [], None
        with open(self.path, errors="replace") as f:
            for line in f:
                m = self.LINE.match(line.strip())
                if not m or int(m.group(1)) != self.pid:
                    continue
                begin, rest = float(m.group(2)), m.group(3)
                if rest.endswith("<unfinished ...>"):
                    pending = begin
                    continue
                duration = self.DURATION.search(rest)
                if not duration:
                    continue
                if rest.startswith("<..."):
                    if pending is None:
                        continue
                    begin, pending = pending, None
                polls.append((begin, begin + float(duration.group(1))))
        polls.sort()
        return [(polls[i][1], polls[i + 1][0]) for i in range(len(polls) - 1)]


def longest_busy_ms(spans, start, end):
    """The longest busy span inside [start, end], cut at the window's start (work that was under
    way when the input came delays it only by what was left)."""
    longest = 0.0
    for begin, finish in spans:
        if finish > start and begin < end:
            longest = max(longest, finish - max(begin, start))
    return longest * 1000.0


class Run:
    def __init__(self, studio, trace, args):
        self.studio, self.trace, self.args = studio, trace, args
        # (action, start, end, load, on-disk seconds or None, main-thread CPU and run-queue
        # wait in the window, seconds)
        self.windows = []

    def measure(self, action, act, effect=None, settle=SETTLE, again_after=None):
        """Runs act() (the input), waits for effect() (when given) and the settle time; records
        the window. Returns effect's value. With again_after, an input that shows no effect in
        that many seconds is given once more (the window then holds both)."""
        studio = self.studio
        studio.alive()
        stamp = studio.store_stamp()
        profile = self.start_profile(action)
        cpu_before, wait_before = studio.schedule()
        start = time.time()
        act()
        value, effect_at = None, None
        if effect:
            try:
                value = wait_for(action, effect, timeout=again_after or WAIT)
            except Failure:
                if not again_after:
                    raise
                log("%s: no effect after %d s, the input given again" % (action, again_after))
                act()
                value = wait_for(action, effect)
            effect_at = time.time()
        time.sleep(settle)
        on_disk = None
        if effect and stamp != studio.store_stamp() and action in DISK_ACTIONS:
            on_disk = effect_at - start
        cpu_after, wait_after = studio.schedule()
        if profile:
            profile.send_signal(signal.SIGINT)
            profile.wait(timeout=60)
        self.windows.append((action, start, time.time(), load(), on_disk, cpu_after - cpu_before, wait_after - wait_before))
        return value

    def start_profile(self, action):
        """With --perf: the main thread's samples with their call stacks in the action's window,
        one file per action and round (their spans then hold perf's own cost)."""
        if not self.args.perf or action == "idle (floor)":
            return None
        os.makedirs(self.args.perf, exist_ok=True)
        name = "%s-%d.data" % (re.sub(r"[^a-z0-9]+", "-", action), len([w for w in self.windows if w[0] == action]) + 1)
        profile = self.studio.processes.start(["perf", "record", "-q", "-g", "--call-graph", "dwarf,16384", "-F", "4000", "-t",
                                               str(self.studio.pid), "-o", os.path.join(self.args.perf, name)],
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)  # attached
        return profile

    def store_changed_from(self, stamp):
        return lambda: self.studio.store_stamp() != stamp


DISK_ACTIONS = {"star", "rename and Save & Rebuild", "delete (sheet confirmed)"}


def round_of_actions(run, number, star_name):
    s = run.studio
    # A star, on then off round by round: the clone's card is found by its name.
    favourite = locate("the starred clone's card", lambda: s.in_card(star_name, "favoriteButton"))
    s.move_to(favourite)
    stamp = s.store_stamp()
    run.measure("star", s.click, run.store_changed_from(stamp), settle=0.3)

    # A keystroke into the search, then the clear button.
    field = locate("the search field", lambda: s.find("searchText"))[0]
    s.move_to(field)
    s.click()
    time.sleep(0.3)
    run.measure("search keystroke", lambda: s.type("e"))
    clear = locate("the clear button", lambda: s.find("clearSearchButton"))[0]
    s.move_to(clear)
    run.measure("clearing the search", s.click)

    # The order: one step down the menu and back, with the arrow keys on the closed menu (a
    # click opens it; Escape closes it and leaves it the focus).
    sort = locate("the order menu", lambda: s.find("sortMenu"))[0]
    s.move_to(sort)
    s.click()
    time.sleep(0.5)
    s.key("Escape")
    time.sleep(0.3)
    for key in ("Down", "Up"):
        before = sort_index(s)
        run.measure("order change", lambda: s.key(key))
        wait_for("the order to change", lambda: sort_index(s) not in (None, before))

    # A clone made by the command line while the studio watches its store.
    made = "Made %02d" % number
    stamp = s.store_stamp()
    run.measure("store reloaded after a parvel-cli create",
                lambda: s.run([run.args.cli, "create", run.args.app, "--name", made, "--no-dock"], check=True))
    card = locate("the made clone's card", lambda: s.in_card(made, "cardName"))

    # Selecting it fills the inspector; renamed there and saved with its shortcut rebuilt.
    s.move_to(card)
    run.measure("selecting a card (inspector filled)", s.click)
    field = locate("the inspector's name", lambda: [f for f in s.find("nameField") if f[4] == made])[0]
    s.move_to(field)
    s.click()
    s.key("ctrl+a")
    renamed = made + " Renamed"
    s.type(renamed)
    wait_for("the new name typed", lambda: [f for f in s.find("nameField") if f[4] == renamed])
    save = locate("Save & Rebuild", lambda: s.find("saveRebuildButton"))[0]
    s.move_to(save)
    stamp = s.store_stamp()
    run.measure("rename and Save & Rebuild", s.click, run.store_changed_from(stamp))
    delete = locate("the renamed card's delete button", lambda: s.in_card(renamed, "deleteButton"))

    # Deleted through the sheet.
    s.move_to(delete)
    # The sheet is looked for after the window: the probe's walk of the widgets would count.
    run.measure("opening the delete sheet", s.click, settle=1.5)
    confirm = locate("Delete Clone & Data", lambda: s.find("deleteCloneAndData"))[0]
    s.move_to(confirm)
    stamp = s.store_stamp()
    run.measure("delete (sheet confirmed)", s.click, run.store_changed_from(stamp))
    wait_for("the card gone", lambda: not s.card(renamed))
    # The sheet, while it shows the deletion under way, takes the window's input.
    wait_for("the delete sheet gone", lambda: not s.find("deleteCloneConfirmSheet"))

    # The runner launched from its card and stopped there, each once the card shows the state
    # the click acts on (a Launch still shown while a stop is under way does nothing).
    wait_for("the runner shown stopped", lambda: runner_status(s, run.args.runner) == "Stopped")
    launch = locate("the runner's Launch", lambda: s.in_card(run.args.runner, "launchButton"))
    if os.path.exists(run.args.marker):
        os.unlink(run.args.marker)
    s.move_to(launch)
    pid = run.measure("launch from a card", s.click, lambda: read_pid(run.args.marker), settle=2.5, again_after=20)
    wait_for("the runner shown running", lambda: runner_status(s, run.args.runner).startswith("Running"))
    stop = locate("the runner's Stop", lambda: s.in_card(run.args.runner, "stopButton"))
    s.move_to(stop)
    run.measure("stop from a card", s.click, lambda: not process_runs(pid), settle=2.5)
    wait_for("the runner's Launch again", lambda: s.in_card(run.args.runner, "launchButton"))


def keep_evidence(studio, scratch):
    """The screen and the studio's output, kept where the run's temporary folder is not."""
    folder = tempfile.mkdtemp(prefix="studio-real-failure-")
    # ImageMagick's import, where the machine has it: a failure is reported without it too.
    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", os.path.join(folder, "screen.png")], env=studio.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["cp", os.path.join(scratch, "studio-output.log"), folder], stderr=subprocess.DEVNULL)
    log("the screen and the studio's output are in", folder)


def describe(parts):
    return ", ".join("%s %.1f" % (kind, mb) for kind, mb in parts.items())


def runner_status(studio, name):
    """The live status line of the card of that name ("Stopped", "Running PID …")."""
    shown = studio.in_card(name, "liveText")
    return shown[4] if shown else ""


def sort_index(studio):
    shown = studio.find("sortMenu", "currentIndex")
    return shown[0][4] if shown else None


def child_running(parent, program):
    """The pid of the child of `parent` that runs `program`."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == parent and os.path.realpath("/proc/%s/exe" % entry) == os.path.realpath(program):
                    return int(entry)
            except (OSError, ValueError):
                continue
    return None


def read_pid(path):
    try:
        with open(path) as f:
            text = f.read().strip()
        return int(text) if text else None
    except (FileNotFoundError, ValueError):
        return None


def process_runs(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def main():
    parser = argparse.ArgumentParser()
    for name in ("parvel", "cli", "runner", "marker", "app", "out"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--rounds", type=int, default=5)
    # Instead of strace: heaptrack attached once the studio is idle after its start, writing
    # FILE (what the actions allocated and did not free is what it reports as leaked).
    parser.add_argument("--heaptrack", default="")
    # Memory only: no strace (a traced studio's threads, stopped at their polls, meet each
    # other's heap locks taken and open heaps of their own, which change what it holds).
    parser.add_argument("--no-trace", action="store_true")
    # Profiles of the main thread per action into DIR (perf record), to read with perf report.
    parser.add_argument("--perf", default="")
    args = parser.parse_args()

    # A signal ends the run through its cleanup.
    def stop(number, _frame):
        raise Interrupted("signal %d" % number)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, stop)

    processes = Processes()
    scratch = tempfile.mkdtemp(prefix="studio-real-")
    studio = Studio(args, processes, scratch)
    try:
        studio.start_desktop()
        started = time.time()
        trace_path = None if args.heaptrack or args.no_trace else os.path.join(scratch, "trace")
        studio.start(trace_path)
        log("window with cards after %.1f s" % (time.time() - started))
        rss_start = studio.idle_resident_mb()
        parts_start = studio.resident_parts()
        log("idle resident memory after start: %.1f MB (%s)" % (rss_start, describe(parts_start)))
        heaptrack = None
        if args.heaptrack:
            trace = None
            heaptrack = processes.start(["heaptrack", "-o", args.heaptrack, "-p", str(studio.pid)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(15)  # gdb injects the library
        else:
            trace = MainThreadTrace(trace_path, studio.pid) if trace_path else None
        run = Run(studio, trace, args)
        # The floor: the idle studio's own longest busy span, five windows of 3 s.
        for _ in range(5):
            run.measure("idle (floor)", lambda: None, settle=3.0)
        # The clone starred round by round: the first card below the runner's.
        names = [c[4] for c in sorted(studio.find("cardName"), key=lambda c: c[1]) if c[4] != args.runner]
        star_name = names[0]
        actions = 0
        gave_up = []
        for number in range(1, args.rounds + 1):
            # An action that shows no effect in time ends its round, not the run: what it waited
            # for is reported, and the next round starts from what the studio shows.
            try:
                round_of_actions(run, number, star_name)
            except Failure as failure:
                log("round %d ended early: %s" % (number, failure))
                gave_up.append(str(failure))
                time.sleep(5)
            actions = len([w for w in run.windows if w[0] != "idle (floor)"])
            log("round %d done: %d actions, resident %.1f MB, load %.2f" % (number, actions, studio.resident_mb(), load()))
        if gave_up:
            log("rounds ended early: %d of %d (%s)" % (len(gave_up), args.rounds, "; ".join(gave_up)))
        rss_end = studio.idle_resident_mb()
        parts_end = studio.resident_parts()
        log("idle resident memory after %d actions: %.1f MB (%s)" % (actions, rss_end, describe(parts_end)))
        spans = trace.busy_spans() if trace else []
        results = {}
        for action, start, end, at_load, on_disk, cpu, waiting in run.windows:
            entry = results.setdefault(action, {"busy_ms": [], "load": [], "on_disk_s": [], "cpu_ms": [], "wait_ms": []})
            entry["busy_ms"].append(longest_busy_ms(spans, start, end))
            entry["cpu_ms"].append(cpu * 1000)
            entry["wait_ms"].append(waiting * 1000)
            entry["load"].append(at_load)
            if on_disk is not None:
                entry["on_disk_s"].append(on_disk)
        summary = {"gave_up": gave_up, "rss_start_mb": rss_start, "rss_end_mb": rss_end, "parts_start_mb": parts_start, "parts_end_mb": parts_end,
                   "actions": actions, "actions_measured": {}}
        for action, entry in results.items():
            summary["actions_measured"][action] = {
                "median_ms": statistics.median(entry["busy_ms"]),
                "max_ms": max(entry["busy_ms"]),
                "runs": len(entry["busy_ms"]),
                "all_ms": [round(v, 2) for v in entry["busy_ms"]],
                "load": statistics.median(entry["load"]),
                "on_disk_s": statistics.median(entry["on_disk_s"]) if entry["on_disk_s"] else None,
                "cpu_ms": statistics.median(entry["cpu_ms"]),
                "wait_ms": statistics.median(entry["wait_ms"]),
            }
            log("%s: longest busy span %.1f ms (median of %d), the main thread's CPU in the window %.1f ms, waiting for a "
                "processor %.1f ms" % (action, statistics.median(entry["busy_ms"]), len(entry["busy_ms"]),
                                        statistics.median(entry["cpu_ms"]), statistics.median(entry["wait_ms"])))
        with open(args.out, "w") as out:
            json.dump(summary, out, indent=1)
        if heaptrack:
            # The studio ended alone, so heaptrack writes what was still allocated.
            os.kill(studio.pid, signal.SIGTERM)
            heaptrack.wait(timeout=600)
        return 0
    except Exception as failure:  # any, so the run still ends what it started
        log("failed: %s: %s" % (type(failure).__name__, failure))
        keep_evidence(studio, scratch)
        return 1
    finally:
        processes.end_all()
        # The runner's program, when a failure left it running (the launcher starts it apart).
        pid = read_pid(args.marker)
        if pid and process_runs(pid):
            os.kill(pid, signal.SIGKILL)
        subprocess.run(["rm", "-rf", scratch])


if __name__ == "__main__":
    sys.exit(main())
