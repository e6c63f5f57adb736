#!/usr/bin/env bash
# Idle cost of orvex: starts it in a detached tmux window, leaves it alone for a while and
# reports the processor time it used and how often it woke up. An idle editor should wake
# about once a minute (the clock) and use next to no processor time.
#
#   bench/idle.sh [seconds]        (default 65; ORVEX_BIN overrides the binary)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${ORVEX_BIN:-$here/build/orvex}"
seconds="${1:-65}"
[ -x "$bin" ] || { echo "idle: no binary at $bin (build first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "idle: tmux is needed" >&2; exit 1; }

socket="orvex-idle-$$"
work="$(mktemp -d)"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work' && exec env TERM=xterm-256color ORVEX_DRIVE_C='$work' '$bin'"
sleep 2
pid="$(tmux -L "$socket" display -p '#{pane_pid}')"
[ -r "/proc/$pid/stat" ] || { echo "idle: orvex did not start" >&2; exit 1; }

sample() {
  # utime + stime in clock ticks, then voluntary and involuntary context switches
  local stat ticks vol invol
  stat="$(cat "/proc/$pid/stat")"
  stat="${stat##*) }"
  ticks=$(awk '{print $12 + $13}' <<<"$stat")
  vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  invol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  echo "$ticks $vol $invol"
}

read -r t0 v0 n0 < <(sample)
sleep "$seconds"
read -r t1 v1 n1 < <(sample)
hz="$(getconf CLK_TCK)"
cpu_ms=$(( (t1 - t0) * 1000 / hz ))
wakes=$(( (v1 - v0) + (n1 - n0) ))
echo "idle for ${seconds}s: cpu ${cpu_ms} ms, wake-ups ${wakes} ($(awk -v w="$wakes" -v s="$seconds" 'BEGIN {printf "%.2f", w * 60 / s}') per minute)"
