#!/usr/bin/env python3
"""Keystroke, start-up, idle and memory benchmark for full-screen terminal programs.

Each program runs in its own pseudo-terminal of 80 x 25 with TERM=xterm-256color, in its own
empty temporary folder. The programs take turns within every round (the order rotates from
round to round), so that the load of the machine falls on all of them alike.

What is measured, and how:
- start-up: from just before fork() to the last byte of the first frame, the first frame
  being everything written until the output has been quiet for --start-quiet ms;
- a key: from the write() of the key's bytes to the master side to the last byte the program
  writes in answer, its answer being everything until the output has been quiet for --quiet
  ms; the bytes of that answer; the CPU time the program used meanwhile (the run time in
  /proc/PID/task/*/schedstat, in nanoseconds) and its voluntary context switches;
- idle: after the keys, every program of the round is left alone at once for --idle seconds;
  CPU time and voluntary context switches (each one a wake-up from a blocking wait) over that
  time;
- peak RSS: VmHWM from /proc/PID/status at the end of the round.

Every figure is also given as a ratio to a minimal echo program (raw mode, writes back each
byte), whose key latency is the round trip through the pseudo-terminal and this harness.
"""

import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
LONG_LINES = 300
LONG_NAME = "EDITNOTE.001"

# Key classes, in the order of the tables.
CLASSES = ["type", "enter", "arrow", "scroll-down", "scroll-up"]
CLASS_TITLES = {
    "type": "typing",
    "enter": "Enter",
    "arrow": "arrows",
    "scroll-down": "Down, scrolls 1 line",
    "scroll-up": "Up, scrolls 1 line",
}


def now_ns():
    return time.perf_counter_ns()


# ---------------------------------------------------------------------------------------
# The child in its pseudo-terminal


class Child:
    def __init__(self, name, argv, cwd):
        self.name = name
        self.argv = argv
        self.output = bytearray()
        self.app_cursor = False  # DECCKM: arrows are sent as SS3 A.. instead of CSI A..
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("LINES", "COLUMNS", "TMUX")}
        env["TERM"] = "xterm-256color"
        self.spawned = now_ns()
        pid = os.fork()
        if pid == 0:  # the child: a session of its own with the pty as its terminal
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.closerange(3, 1024)
                os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        os.set_blocking(master, False)
        self.pid = pid
        self.fd = master
        self.alive = True

    # -- reading the output

    def _take(self, data):
        self.output += data
        # Track the cursor-key mode, as a terminal would, from the last switch seen.
        tail = bytes(self.output[-(len(data) + 8):])
        on, off = tail.rfind(b"\x1b[?1h"), tail.rfind(b"\x1b[?1l")
        if on >= 0 or off >= 0:
            self.app_cursor = on > off

    def drain(self):
        """Reads what is waiting now; returns its length."""
        total = 0
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return total
            except OSError:  # EIO: the child has gone
                self.alive = False
                return total
            if not data:
                self.alive = False
                return total
            self._take(data)
            total += len(data)

    def read_answer(self, quiet_ns, limit_ns):
        """Reads until the output has been quiet for quiet_ns after its last byte, waiting up
        to limit_ns for the first byte and at most limit_ns in all.

        Returns (time of the first byte, time of the last byte, bytes read, the bytes).
        """
        start = now_ns()
        first = last = None
        got = bytearray()
        poller = select.poll()
        poller.register(self.fd, select.POLLIN)
        while self.alive:
            t = now_ns()
            if t - start > limit_ns:
                break
            wait_until = (last if last is not None else start) + (
                quiet_ns if last is not None else limit_ns)
            timeout_ms = max(0.0, (wait_until - t) / 1e6)
            events = poller.poll(timeout_ms)
            if not events:
                if last is not None or now_ns() - start > limit_ns:
                    break
                continue
            before = len(self.output)
            n = self.drain()
            if n:
                stamp = now_ns()
                if first is None:
                    first = stamp
                last = stamp
                got += self.output[before:]
        return first, last, len(got), bytes(got)

    def settle(self, quiet_ms=150, limit_ms=5000):
        return self.read_answer(quiet_ms * 1_000_000, limit_ms * 1_000_000)

    def send(self, data):
        os.write(self.fd, data)

    def key_bytes(self, key):
        arrows = {"up": b"A", "down": b"B", "right": b"C", "left": b"D"}
        if key in arrows:
            return (b"\x1bO" if self.app_cursor else b"\x1b[") + arrows[key]
        if key == "ctrl-home":
            return b"\x1b[1;5H"
        if key == "enter":
            return b"\r"
        if key == "esc":
            return b"\x1b"
        return key.encode("latin-1")

    # -- what the kernel knows about it

    def _tasks(self):
        try:
            return os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            return []

    def cpu_ns(self):
        total = 0
        for tid in self._tasks():
            try:
                with open(f"/proc/{self.pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total

    def switches(self):
        """(voluntary, involuntary) context switches of all its threads."""
        vol = invol = 0
        for tid in self._tasks():
            try:
                with open(f"/proc/{self.pid}/task/{tid}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches:"):
                            vol += int(line.split()[1])
                        elif line.startswith("nonvoluntary_ctxt_switches:"):
                            invol += int(line.split()[1])
            except OSError:
                pass
        return vol, invol

    def status_kb(self, field):
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def stop(self):
        if self.pid:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(self.pid, 0)
            self.pid = 0
        try:
            os.close(self.fd)
        except OSError:
            pass


# ---------------------------------------------------------------------------------------
# The programs and how each one is brought to the point where the keys are measured


def long_document_bytes():
    """A document of LONG_LINES lines with CR LF ends, line 1 the date line of a note."""
    lines = [time.strftime("%m-%d-%Y").ljust(14) + "Benchmark document"]
    words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
    for i in range(2, LONG_LINES + 1):
        text = f"Line {i:3d}: " + " ".join(words[(i + k) % len(words)] for k in range(5))
        lines.append(text[:60])
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


class Program:
    """argv for a new document and for the long one, and the keys that get there."""

    def __init__(self, name, argv, argv_long=None, setup_new=(), setup_long=()):
        self.name = name
        self.argv = argv
        self.argv_long = argv_long or argv
        self.setup_new = list(setup_new)
        self.setup_long = list(setup_long)


def make_programs(args):
    vim = ["vim", "-u", "NONE", "-N", "-i", "NONE"]
    table = {
        "echo": Program("echo", [args.echo]),
        "nano": Program("nano", ["nano"], ["nano", LONG_NAME]),
        "vim": Program("vim", vim, vim + [LONG_NAME], setup_new=["i"]),
        # orvex starts on its pick list: Enter on the first line begins a new document
        # (number, then description); the long document is the first existing one, and
        # opens with the cursor at its end. A pick flashes the line for a moment before the
        # next screen, and keys typed meanwhile are dropped: those steps wait for a text
        # that only the next screen writes whole.
        "orvex": Program("orvex", [args.orvex],
                         setup_new=[("enter", "Enter a number"), *list(args.orvex_number),
                                    "enter",
                                    *list("Benchmark"), ("enter", "Text Editor")],
                         setup_long=["down", ("enter", "Text Editor"), "ctrl-home"]),
    }
    return [table[name] for name in args.programs]


# ---------------------------------------------------------------------------------------
# One round


class Results:
    def __init__(self):
        self.keys = {}     # (program, class) -> list of (latency ns, bytes, cpu ns, vcs)
        self.startup = {}  # program -> list of (ns to first frame, first frame bytes, cpu ns)
        self.idle = {}     # program -> list of (seconds, cpu ns, voluntary switches, bytes)
        self.rss = {}      # (program, "new"|"long") -> list of kB
        self.samples = {}  # (program, class) -> bytes of one answer
        self.misses = {}   # (program, class) -> keys that got no answer


def measure_key(child, key, quiet_ns, limit_ns):
    data = child.key_bytes(key)
    cpu0 = child.cpu_ns()
    vol0, _ = child.switches()
    t0 = now_ns()
    child.send(data)
    first, last, nbytes, got = child.read_answer(quiet_ns, limit_ns)
    cpu1 = child.cpu_ns()
    vol1, _ = child.switches()
    if last is None:
        return None, got
    return (last - t0, nbytes, cpu1 - cpu0, vol1 - vol0), got


def run_setup(child, steps):
    """Plays untimed keys; a step (key, text) waits until the program has written text."""
    for step in steps:
        key, marker = step if isinstance(step, tuple) else (step, None)
        seen = len(child.output)
        child.send(child.key_bytes(key))
        if marker is not None:
            deadline = now_ns() + 5_000_000_000
            while marker.encode() not in child.output[seen:]:
                if now_ns() > deadline or not child.alive:
                    raise RuntimeError(f"{child.name}: no {marker!r} after {key!r}")
                child.settle(quiet_ms=20, limit_ms=200)
        child.settle(quiet_ms=60, limit_ms=2000)


def key_script_new(args):
    """Typing and Enter on fresh lines, then arrows inside the typed text."""
    script = []
    letters = "abcdefghijklmnopqrstuvwxyz"
    k = 0
    for _ in range(args.lines):
        for _ in range(args.width):
            script.append(("type", letters[k % 26]))
            k += 1
        script.append(("enter", "enter"))
    # From the start of the empty last line: up 4, right 6, down 3, left 6 - every key moves.
    for key, count in (("up", 4), ("right", 6), ("down", 3), ("left", 6)):
        script += [("arrow", key)] * count
    return script


def key_script_long(args):
    """Down past the bottom edge, then Up past the top edge, one line of scroll per key."""
    script = [(None, "down")] * 40                 # to the bottom edge (and a little beyond)
    script += [("scroll-down", "down")] * args.scrolls
    script += [(None, "up")] * 26                  # back to the top edge of any window here
    script += [("scroll-up", "up")] * args.scrolls
    return script


def play(sessions, script, res, args):
    """Plays the script to every (program, child) of sessions, key by key: each key goes to
    every program in turn (the order rotating from key to key), so that a change in the load
    of the machine falls on all of them alike."""
    quiet_ns = int(args.quiet * 1e6)
    limit_ns = int(args.limit * 1e6)
    for step, (cls, key) in enumerate(script):
        k = step % len(sessions)
        for program, child in sessions[k:] + sessions[:k]:
            if cls is None:
                child.send(child.key_bytes(key))
                child.read_answer(quiet_ns, limit_ns)
                continue
            sample, got = measure_key(child, key, quiet_ns, limit_ns)
            if sample is None:
                res.misses[(program.name, cls)] = res.misses.get((program.name, cls), 0) + 1
                continue
            res.keys.setdefault((program.name, cls), []).append(sample)
            bucket = res.samples.setdefault((program.name, cls), [])
            if len(bucket) < 3:
                bucket.append((key, got))


def start(program, argv, folder, res, args, record_startup):
    child = Child(program.name, argv, folder)
    first, last, nbytes, _ = child.settle(quiet_ms=args.start_quiet, limit_ms=10000)
    if last is None:
        raise RuntimeError(f"{program.name}: no output at start ({' '.join(argv)})")
    if record_startup:
        res.startup.setdefault(program.name, []).append(
            (last - child.spawned, nbytes, child.cpu_ns()))
    return child


def one_round(order, res, args, round_no):
    alive = []
    folders = []
    try:
        # A new document each: typing, Enter, arrows.
        sessions = []
        for program in order:
            folder = tempfile.mkdtemp(prefix=f"bench-{program.name}-")
            folders.append(folder)
            child = start(program, program.argv, folder, res, args, record_startup=True)
            alive.append((program, "new", child))
            run_setup(child, program.setup_new)
            sessions.append((program, child))
        play(sessions, key_script_new(args), res, args)

        # The long document each: scrolling by one line.
        sessions = []
        for program in order:
            folder = tempfile.mkdtemp(prefix=f"bench-{program.name}-long-")
            folders.append(folder)
            with open(os.path.join(folder, LONG_NAME), "wb") as f:
                f.write(long_document_bytes())
            child = start(program, program.argv_long, folder, res, args, record_startup=False)
            alive.append((program, "long", child))
            run_setup(child, program.setup_long)
            sessions.append((program, child))
        play(sessions, key_script_long(args), res, args)

        # Idle: everybody at once, untouched.
        for _, _, child in alive:
            child.settle(quiet_ms=100, limit_ms=100)
        before = [(child.cpu_ns(), child.switches()[0], len(child.output)) for _, _, child in alive]
        t0 = now_ns()
        end = t0 + int(args.idle * 1e9)
        poller = select.poll()
        by_fd = {}
        for _, _, child in alive:
            poller.register(child.fd, select.POLLIN)
            by_fd[child.fd] = child
        while True:
            left = (end - now_ns()) / 1e6
            if left <= 0:
                break
            for fd, _ in poller.poll(left):
                by_fd[fd].drain()
        seconds = (now_ns() - t0) / 1e9
        for (program, kind, child), (cpu0, vol0, out0) in zip(alive, before):
            res.idle.setdefault(program.name, []).append(
                (seconds, child.cpu_ns() - cpu0, child.switches()[0] - vol0,
                 len(child.output) - out0))
            if args.verbose:
                idle = res.idle[program.name][-1]
                print(f"  idle {program.name} ({kind}): {idle[0]:.1f} s, CPU {idle[1] / 1e6:.3f} ms, "
                      f"{idle[2]} wake-ups, {idle[3]} bytes", file=sys.stderr)
            hwm = child.status_kb("VmHWM")
            if hwm is not None:
                res.rss.setdefault((program.name, kind), []).append(hwm)
    finally:
        for _, _, child in alive:
            child.stop()
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    if args.verbose:
        print(f"round {round_no + 1}: {' '.join(p.name for p in order)} done", file=sys.stderr)


# ---------------------------------------------------------------------------------------
# Report


def median(values):
    return statistics.median(values) if values else None


def fmt(value, digits=0, suffix=""):
    if value is None:
        return "-"
    return f"{value:.{digits}f}{suffix}"


def ratio(value, base):
    if value is None or not base:
        return "-"
    return f"{value / base:.2f}x"


def report(res, programs, args, command):
    names = [p.name for p in programs]
    base = "echo" if "echo" in names else None
    out = []
    w = out.append
    w(f"Command: `{command}`  ")
    w(f"Rounds: {args.rounds}; per round and program: {args.lines * args.width} typed characters, "
      f"{args.lines} Enter, 19 arrows, {args.scrolls} scrolling Down and {args.scrolls} "
      f"scrolling Up; idle {args.idle:g} s (two instances of each program at once).  ")
    w(f"Answer = output until {args.quiet:g} ms of quiet; first frame = output until "
      f"{args.start_quiet:g} ms of quiet. Medians; ratios are to the echo program. "
      f"Scheduling: {args.sched_used}.")
    w("")

    def key_stat(name, cls, index):
        rows = res.keys.get((name, cls), [])
        return median([r[index] for r in rows]), len(rows)

    # Latency
    w("Key latency, microseconds from the key to the last byte of the answer (median, and ratio "
      "to echo); the last column is the share of all keys answered only after 1 ms (waits for a "
      "busy processor):")
    w("")
    w("| program | " + " | ".join(CLASS_TITLES[c] for c in CLASSES) + " | over 1 ms |")
    w("|---|" + "---|" * (len(CLASSES) + 1))
    for name in names:
        cells = []
        for cls in CLASSES:
            lat, n = key_stat(name, cls, 0)
            b, _ = key_stat(base, cls, 0) if base else (None, 0)
            cells.append("-" if lat is None else f"{lat / 1e3:.0f} ({ratio(lat, b)})")
        every = [r[0] for c in CLASSES for r in res.keys.get((name, c), [])]
        slow = sum(1 for t in every if t > 1_000_000)
        cells.append(f"{100 * slow / len(every):.0f}%" if every else "-")
        w(f"| {name} | " + " | ".join(cells) + " |")
    w("")

    # The same over the keys answered within 1 ms: on a busy machine a share of the keys waits
    # for a processor (the program's, or the kernel worker that moves the bytes through the
    # pseudo-terminal) whatever the program does, and a large share moves the median above.
    if any(r[0] > 1_000_000 for rows in res.keys.values() for r in rows):
        w("The same over the keys answered within 1 ms:")
        w("")
        w("| program | " + " | ".join(CLASS_TITLES[c] for c in CLASSES) + " |")
        w("|---|" + "---|" * len(CLASSES))

        def fast(name, cls):
            return median([r[0] for r in res.keys.get((name, cls), []) if r[0] <= 1_000_000])

        for name in names:
            cells = []
            for cls in CLASSES:
                lat = fast(name, cls)
                b = fast(base, cls) if base else None
                cells.append("-" if lat is None else f"{lat / 1e3:.0f} ({ratio(lat, b)})")
            w(f"| {name} | " + " | ".join(cells) + " |")
        w("")

    # Bytes and CPU
    w("Bytes written per key, and CPU per key in microseconds with, in brackets, what is left "
      "after the echo program's CPU for the same key class (medians):")
    w("")
    w("| program | " + " | ".join(f"{CLASS_TITLES[c]}: bytes, CPU" for c in CLASSES) + " |")
    w("|---|" + "---|" * len(CLASSES))
    for name in names:
        cells = []
        for cls in CLASSES:
            nb, n = key_stat(name, cls, 1)
            cpu, _ = key_stat(name, cls, 2)
            base_cpu, _ = key_stat(base, cls, 2) if base else (None, 0)
            if nb is None:
                cells.append("-")
            elif base_cpu is None or name == base:
                cells.append(f"{nb:.0f}, {cpu / 1e3:.0f}")
            else:
                cells.append(f"{nb:.0f}, {cpu / 1e3:.0f} ({(cpu - base_cpu) / 1e3:+.0f})")
        w(f"| {name} | " + " | ".join(cells) + " |")
    w("")

    # Start-up, idle, memory
    w("Start-up, idle and memory:")
    w("")
    w("| program | first frame ms | ×echo | first frame bytes | CPU to first frame ms "
      "| idle CPU ms/s | wake-ups per minute idle | idle bytes/min | peak RSS MB (new / long) |")
    w("|---|---|---|---|---|---|---|---|---|")
    base_start = median([s[0] for s in res.startup.get(base, [])]) if base else None
    for name in names:
        st = res.startup.get(name, [])
        t = median([s[0] for s in st])
        nb = median([s[1] for s in st])
        cpu = median([s[2] for s in st])
        idle = res.idle.get(name, [])
        secs = sum(i[0] for i in idle)
        cpu_idle = sum(i[1] for i in idle) / secs / 1e6 if secs else None
        wakes = sum(i[2] for i in idle) / secs * 60 if secs else None
        ibytes = sum(i[3] for i in idle) / secs * 60 if secs else None
        rss_new = max(res.rss.get((name, "new"), [0])) / 1024
        rss_long = max(res.rss.get((name, "long"), [0])) / 1024
        w(f"| {name} | {fmt(t and t / 1e6, 1)} | {ratio(t, base_start)} | {fmt(nb)} "
          f"| {fmt(cpu and cpu / 1e6, 1)} | {fmt(cpu_idle, 3)} | {fmt(wakes, 1)} | {fmt(ibytes, 0)} "
          f"| {rss_new:.1f} / {rss_long:.1f} |")
    w("")
    counts = ", ".join(f"{name} {sum(len(res.keys.get((name, c), [])) for c in CLASSES)}"
                       for name in names)
    w(f"Keys measured: {counts}.")
    if res.misses:
        missed = ", ".join(f"{p} {c}: {n}" for (p, c), n in sorted(res.misses.items()))
        w(f"Keys with no answer at all (left out): {missed}.")
    return "\n".join(out)


def dump_samples(res, folder):
    os.makedirs(folder, exist_ok=True)
    for (name, cls), samples in sorted(res.samples.items()):
        with open(os.path.join(folder, f"{name}-{cls}.txt"), "w") as f:
            for key, got in samples:
                f.write(f"key {key!r}: {len(got)} bytes\n{got!r}\n\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--programs", default="echo,nano,vim,orvex",
                    help="comma-separated, from echo, nano, vim, orvex")
    ap.add_argument("--orvex", default="build-rel/orvex", help="the orvex binary")
    ap.add_argument("--echo", default="build-rel/bench/bench_echo", help="the echo program")
    ap.add_argument("--orvex-number", default="001",
                    help="what is typed into orvex's number field for a new document")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--lines", type=int, default=10, help="typed lines per round")
    ap.add_argument("--width", type=int, default=8, help="characters per typed line")
    ap.add_argument("--scrolls", type=int, default=30, help="scrolling keys each way per round")
    ap.add_argument("--quiet", type=float, default=20.0, help="ms of quiet that ends an answer")
    ap.add_argument("--start-quiet", type=float, default=150.0,
                    help="ms of quiet that ends the first frame")
    ap.add_argument("--limit", type=float, default=1000.0, help="ms to wait for an answer")
    ap.add_argument("--idle", type=float, default=12.0, help="idle seconds per round")
    ap.add_argument("--sched", choices=("fifo", "nice", "none"), default="fifo",
                    help="priority of the harness and the programs: fifo (SCHED_FIFO 10, if "
                         "allowed, else nice), nice (-10) or none")
    ap.add_argument("--dump", help="folder for the bytes of a few answers per key class")
    ap.add_argument("--markdown", help="also write the report to this file")
    ap.add_argument("-v", "--verbose", action="store_true")
    args = ap.parse_args()
    args.programs = [p.strip() for p in args.programs.split(",") if p.strip()]
    for name in args.programs:
        if name not in ("echo", "nano", "vim", "orvex"):
            ap.error(f"unknown program {name}")
    args.orvex = os.path.abspath(args.orvex)
    args.echo = os.path.abspath(args.echo)
    for name, path in (("orvex", args.orvex), ("echo", args.echo)):
        if name in args.programs and not os.access(path, os.X_OK):
            ap.error(f"{path} is not an executable (build it first; see bench/README.md)")
    args.sched_used = "normal"
    if args.sched == "fifo":
        # The programs inherit it: a build running beside the benchmark then delays them far
        # less often (the pty's own kernel work still runs at the usual priority).
        try:
            os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
            args.sched_used = "SCHED_FIFO 10"
        except (OSError, AttributeError):
            args.sched = "nice"
    if args.sched == "nice":
        try:
            os.nice(-10)
            args.sched_used = "nice -10"
        except OSError:
            pass

    programs = make_programs(args)
    res = Results()
    for r in range(args.rounds):
        k = r % len(programs)
        one_round(programs[k:] + programs[:k], res, args, r)
    command = "python3 bench/keys/latency.py " + " ".join(sys.argv[1:])
    text = report(res, programs, args, command.strip())
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text + "\n")
    if args.dump:
        dump_samples(res, args.dump)


if __name__ == "__main__":
    main()
