#!/usr/bin/env bash
# The keystroke benchmark: installs nano and vim when missing, builds orvex (Release) and the
# echo program into build-rel/, then runs bench/keys/latency.py with the arguments given.
#   bench/keys/run.sh                       # the full run (a few minutes)
#   bench/keys/run.sh --rounds 1 --idle 2   # a quick look
set -e
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
need=()
command -v nano >/dev/null 2>&1 || need+=(nano)
command -v vim >/dev/null 2>&1 || need+=(vim)
if [ ${#need[@]} -gt 0 ]; then
  echo "bench: installing ${need[*]} (apt-get)..." >&2
  apt-get update -qq >&2 && apt-get install -y -qq "${need[@]}" >&2
fi
build="${BENCH_BUILD:-build-rel}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF >/dev/null
cmake --build "$build" --target orvex bench_echo -j2 >/dev/null
exec python3 bench/keys/latency.py --orvex "$build/orvex" --echo "$build/bench/bench_echo" "$@"
