#!/usr/bin/env bash
# Builds everything and runs every test (under Xvfb when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
build="${VORN_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
jobs="${VORN_TEST_JOBS:-$(nproc)}"
run_ctest=(ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${run_ctest[@]}"
else
  xvfb-run -a -s "-screen 0 2560x1440x24" "${run_ctest[@]}"
fi
