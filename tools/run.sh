#!/usr/bin/env bash
# Builds vorn and runs it from the checkout (which is also its asset root), under Xvfb when
# there is no display. Arguments go to vorn.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
build="${VORN_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vorn
cd "$root"
. "$root/tools/display.sh"
vorn_display
"$build/vorn" "$@"
