#!/usr/bin/env bash
# Builds the Debian package in a Release build folder (reused from run to run: only the
# program is built there) and checks what it holds. As root it also installs the package,
# runs the installed program and removes the package again (unless orvex was installed on
# this machine before, which it leaves alone).
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?usage: deb_package_test.sh RELEASE_BUILD_DIR}"
fail() { echo "deb package: $*" >&2; exit 1; }

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target orvex -j"$(nproc)" >/dev/null
version="$(sed -n 's/^project(orvex VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"
# cmake --install with a prefix of its own.
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for path in bin/orvex share/man/man1/orvex.1 share/doc/orvex/README.md share/doc/orvex/files.md \
            share/doc/orvex/host-interface.md; do
  [ -f "$prefix/$path" ] || fail "cmake --install put no $path under the prefix"
done
[ "$("$prefix/bin/orvex" --version)" = "orvex $version" ] || fail "the installed orvex --version is wrong"

arch="$(dpkg --print-architecture)"
deb="$build/orvex_${version}_${arch}.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
[ -f "$deb" ] || fail "no $deb"

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for path in ./usr/bin/orvex ./usr/share/man/man1/orvex.1 ./usr/share/doc/orvex/README.md \
            ./usr/share/doc/orvex/files.md ./usr/share/doc/orvex/host-interface.md; do
  grep -qx "$path" <<<"$contents" || fail "$path is not in the package: $contents"
done
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = editors ] || fail "Section: $(field Section)"
[ "$(field Recommends)" = cups-client ] || fail "Recommends: $(field Recommends)"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Depends)" == *libc6* ]] || fail "Depends (from dpkg-shlibdeps) lacks libc6: $(field Depends)"
[[ "$(field Description)" == *teachers* ]] || fail "Description: $(field Description)"

if [ "$(id -u)" -ne 0 ]; then
  echo "deb package: $deb checked (not root: not installed)"
  exit 0
fi
if dpkg-query -W -f '${Status}' orvex 2>/dev/null | grep -q 'install ok installed'; then
  echo "deb package: $deb checked; orvex is installed on this machine already, so not installed again"
  exit 0
fi
# dpkg refuses while another dpkg or apt holds its lock: wait for it a while.
dpkg_retrying() {
  local out
  for _ in $(seq 1 60); do
    if out="$(dpkg "$@" 2>&1)"; then return 0; fi
    grep -qi lock <<<"$out" || { echo "$out" >&2; return 1; }
    sleep 2
  done
  echo "$out" >&2
  return 1
}
dpkg_retrying -i "$deb" || fail "dpkg -i failed"
shown="$(/usr/bin/orvex --version)" || { dpkg_retrying -r orvex; fail "/usr/bin/orvex --version failed"; }
man_found="$(man -w orvex 2>/dev/null || true)"
dpkg_retrying -r orvex || fail "dpkg -r orvex failed"
[ "$shown" = "orvex $version" ] || fail "/usr/bin/orvex --version said: $shown"
[ ! -e /usr/bin/orvex ] || fail "/usr/bin/orvex is still there after dpkg -r"
echo "deb package: $deb checked, installed (man page: ${man_found:-not indexed}), run and removed"
