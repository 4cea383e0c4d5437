#!/usr/bin/env bash
# Builds vorn and the frame-loop tests with AddressSanitizer and runs the tear-down paths:
# a finished run, a run that fails inside the loop, the frame-loop tests, and a winter UI
# script set that outlives its session.
# Uses the display it is given, or starts its own Xvfb server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORN_ASAN_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DVORN_BUILD_BENCHMARKS=OFF -DVORN_RELEASE_IDENTITY_FILE= -DVORN_AUDIO_TSAN_TEST=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vorn vorn_app_FrameLoopTest vorn_nivo_session_ScriptBindingTest
# Leak checks stay off: the GL driver and its loader keep allocations to the end, and a slow
# unwinder (needed to name them) deadlocks inside LLVM's JIT.
export ASAN_OPTIONS="detect_leaks=0"
. "$root/tools/display.sh"
vorn_display
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"; vorn_display_stop' EXIT
cd "$scratch"
export LOCALAPPDATA="$scratch/appdata"

echo "asan: finished run"
"$build/vorn" --asset-root "$root" --hidden --frames 20 >/dev/null

echo "asan: run that fails inside the frame loop"
set +e
"$build/vorn" --asset-root "$root" --hidden --dev --frames 20 --game-arg test.gl-error-frame=2 >/dev/null 2>err.txt
code=$?
set -e
if [ "$code" -ne 1 ] || ! grep -q "^Vorn: " err.txt || grep -q "AddressSanitizer\|LeakSanitizer" err.txt; then
  cat err.txt
  echo "asan: the failing run did not end cleanly with exit code 1 (got $code)"
  exit 1
fi

echo "asan: frame-loop tests"
(cd "$root" && "$build/Engine/App/vorn_app_FrameLoopTest" --gtest_brief=1)
echo "asan: a UI script set after its session is gone"
(cd "$root" && "$build/Games/Nivo/Session/vorn_nivo_session_ScriptBindingTest" --gtest_brief=1 \
  --gtest_filter='BindingTest.EachSetKeepsItsOwnTablesAndADestroyedSessionLeavesNone')
echo "asan: the tear-down paths ran clean"
