#!/usr/bin/env bash
# Builds everything and runs every test (under one Xvfb server when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
build="${VORN_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout hash the same wherever it is cloned, so a fresh clone reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"  # debug info may name the first clone's folder
# The main, AddressSanitizer and fuzz builds together pass ccache's default 5 GB.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
jobs="${VORN_TEST_JOBS:-$(nproc)}"
# One X server for the whole run (unless there is a display already), shared by every test.
. "$root/tools/display.sh"
vorn_display
# The shell's tear-down paths under AddressSanitizer (a second, smaller build); skip with
# VORN_SKIP_ASAN=1 for a quick local run.
if [ "${VORN_SKIP_ASAN:-0}" != "1" ]; then
  "$root/tools/asan-check.sh"
fi
# No test or program it starts may write into the checkout (ignored files such as imgui.ini count).
checkout() { git -C "$root" status --porcelain --ignored 2>/dev/null || true; }
before="$(checkout)"
started=$SECONDS
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" "$@"
echo "tests: $((SECONDS - started)) s with $jobs jobs"
after="$(checkout)"
if [ "$before" != "$after" ]; then
  echo "the tests left files in the checkout:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
# Every fuzz target for a short while (build-fuzz/, clang with AddressSanitizer and UBSan), so
# that a parser regression shows; skip with VORN_SKIP_FUZZ=1. tools/fuzz.sh runs them longer.
if [ "${VORN_SKIP_FUZZ:-0}" != "1" ]; then
  VORN_FUZZ_JOBS="${VORN_FUZZ_JOBS:-$(nproc)}" "$root/tools/fuzz.sh" "${VORN_FUZZ_SECONDS:-15}"
fi
