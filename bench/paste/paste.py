#!/usr/bin/env python3
"""Bracketed paste benchmark: a large paste through a pseudo-terminal into the real binary.

orvex runs in a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in an empty folder and is
driven into a new document. Then, for each size, the text of office-like paragraphs (with
curly quotes, dashes, "..." and a euro sign) is written to the master side between the
bracketed-paste markers, as fast as the program takes it, while its output is drained.

Measured per size:
- paste: from the first byte written to the last byte of the program's answer, once the
  program has gone quiet (no output and no CPU for --quiet ms, everything written);
- CPU: the program's run time over the same span (/proc/PID/task/*/schedstat);
- key after it: a key (Esc, which closes a report box if one shows) written once the paste is
  done, and the time to the last byte of its answer (20 ms of quiet).
"""

import argparse
import os
import select
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "keys"))
from latency import Child, now_ns  # noqa: E402

WORDS = ("the lesson plan for \u201cweek two\u201d covers fractions \u2013 halves, quarters "
         "and thirds \u2026 each pupil\u2019s workbook costs 4 \u20ac and the class "
         "reads aloud together before the break").split(" ")


def paste_text(size):
    """About size bytes of UTF-8 text: paragraphs of 300-700 characters, LF line ends."""
    out = []
    total = 0
    k = 0
    while total < size:
        para = []
        length = 0
        target = 300 + (k * 137) % 400
        while length < target:
            w = WORDS[k % len(WORDS)]
            k += 1
            para.append(w)
            length += len(w) + 1
        line = " ".join(para) + "\n"
        data = line.encode("utf-8")
        out.append(data)
        total += len(data)
    return b"".join(out)[:size]


def setup(child):
    """The pick list, Enter: a new document (number, description), the editor."""
    def step(data, marker=None):
        seen = len(child.output)
        child.send(data)
        if marker is not None:
            deadline = now_ns() + 5_000_000_000
            while marker.encode() not in child.output[seen:]:
                if now_ns() > deadline or not child.alive:
                    raise RuntimeError(f"no {marker!r} after {data!r}")
                child.settle(quiet_ms=20, limit_ms=200)
        child.settle(quiet_ms=60, limit_ms=2000)

    child.settle(quiet_ms=150, limit_ms=5000)
    step(b"\r", "Enter a number")
    for c in b"001":
        step(bytes([c]))
    step(b"\r")
    for c in b"Paste":
        step(bytes([c]))
    step(b"\r", "Text Editor")


def paste(child, data, quiet_ms, limit_s):
    """Writes the bracketed paste; returns (seconds to the end of the answer, cpu seconds,
    bytes written by the program) or None when it was still busy after limit_s."""
    payload = b"\x1b[200~" + data + b"\x1b[201~"
    cpu0 = child.cpu_ns()
    out0 = len(child.output)
    t0 = now_ns()
    sent = 0
    last_out = t0
    quiet_ns = quiet_ms * 1_000_000
    idle_since = None
    last_cpu = cpu0
    poller = select.poll()
    poller.register(child.fd, select.POLLIN | select.POLLOUT)
    while True:
        now = now_ns()
        if now - t0 > limit_s * 1_000_000_000:
            return None
        if sent < len(payload):
            poller.modify(child.fd, select.POLLIN | select.POLLOUT)
        else:
            poller.modify(child.fd, select.POLLIN)
        events = poller.poll(10)
        for _, ev in events:
            if ev & select.POLLIN:
                if child.drain():
                    last_out = now_ns()
            if ev & select.POLLOUT and sent < len(payload):
                try:
                    sent += os.write(child.fd, payload[sent:sent + 65536])
                except BlockingIOError:
                    pass
        if not child.alive:
            raise RuntimeError("the program ended")
        if sent < len(payload):
            continue
        cpu = child.cpu_ns()
        now = now_ns()
        if cpu != last_cpu or now - last_out < quiet_ns:
            last_cpu = cpu
            idle_since = None
            continue
        if idle_since is None:
            idle_since = now
        elif now - idle_since >= quiet_ns:
            return (last_out - t0) / 1e9, (cpu - cpu0) / 1e9, len(child.output) - out0


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--orvex", default="build-rel/orvex")
    ap.add_argument("--sizes", default="1M,10M", help="comma-separated, K and M suffixes")
    ap.add_argument("--quiet", type=int, default=200, help="ms of quiet that ends a paste")
    ap.add_argument("--limit", type=float, default=300, help="seconds before giving up")
    args = ap.parse_args()
    orvex = os.path.abspath(args.orvex)
    print(f"orvex: {orvex}")
    print(f"{'size':>8} {'paste s':>9} {'CPU s':>8} {'MB/s':>7} {'answer bytes':>13} "
          f"{'key after, ms':>14}")
    for size_text in args.sizes.split(","):
        mult = {"K": 1024, "M": 1024 * 1024}.get(size_text[-1].upper(), 1)
        size = int(size_text.rstrip("KkMm")) * mult
        data = paste_text(size)
        folder = tempfile.mkdtemp(prefix="orvex-paste-")
        child = Child("orvex", [orvex], folder)
        try:
            setup(child)
            result = paste(child, data, args.quiet, args.limit)
            if result is None:
                cpu = child.cpu_ns() / 1e9
                print(f"{size_text:>8} {'> ' + str(args.limit):>9} {cpu:8.2f}   still busy")
                continue
            seconds, cpu, nbytes = result
            t0 = now_ns()
            child.send(b"\x1b")
            first, last, got, _ = child.read_answer(20_000_000, 5_000_000_000)
            key_ms = (last - t0) / 1e6 if last else float("nan")
            print(f"{size_text:>8} {seconds:9.3f} {cpu:8.3f} {size / 1048576 / seconds:7.1f} "
                  f"{nbytes:13d} {key_ms:14.1f}")
        finally:
            child.stop()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
