#!/usr/bin/env bash
# Builds the audio module's tests with ThreadSanitizer in a build folder of their own and runs
# them, so a data race between the game thread and the output thread fails the run.
#   Engine/Audio/run-tsan-tests.sh [build folder]     (default: build-tsan beside the checkout's build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${VORN_TSAN_BUILD_DIR:-$root/build-tsan}}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
targets=()
for test in "$root"/Engine/Audio/*Test.cpp; do
  name="$(basename "$test" .cpp)"
  case "$name" in *E2ETest) continue ;; esac
  targets+=("vorn_audio_$name")
done
ninja -C "$build" "${targets[@]}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
ctest --test-dir "$build" -R '^vorn_audio\.' -E 'AudioMode' --output-on-failure -j "${VORN_TEST_JOBS:-4}"
