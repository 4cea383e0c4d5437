#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) into build-fuzz/ and
# runs each for a while from its seeds.
#   tools/fuzz.sh [SECONDS] [TARGET...]    default: 60 seconds, every target
# Targets run in parallel (VORN_FUZZ_JOBS at a time, default: half the cores). A target that
# finds a crash leaves the input in build-fuzz/findings/<target>/ and the script fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${VORN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout hash the same wherever it is cloned, so a fresh clone reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"  # debug info may name the first clone's folder
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON \
  -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF -DVORN_RELEASE_IDENTITY_FILE= -DVORN_AUDIO_TSAN_TEST=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*.cpp; do
    name="$(basename "$f" .cpp)"
    grep -qx "$name" "$root/fuzz/known-crashes.txt" 2>/dev/null && continue
    targets+=("$name")
  done
fi
cmake --build "$build" -j "${VORN_FUZZ_BUILD_JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")

jobs="${VORN_FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
logs="$build/logs"
mkdir -p "$logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

run_one() {
  local name="$1" corpus="$build/corpus/$1" findings="$build/findings/$1"
  mkdir -p "$corpus" "$findings"
  local seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds+=("$root/fuzz/seeds/$name")
  if "$build/fuzz/fuzz_$name" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="${VORN_FUZZ_MAX_LEN:-65536}" -artifact_prefix="$findings/" -print_final_stats=1 >"$logs/$name.log" 2>&1; then
    echo "fuzz: $name ran ${seconds}s clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $name FAILED, see $logs/$name.log and $findings/"
    tail -n 40 "$logs/$name.log"
    return 1
  fi
}
export -f run_one
export build root seconds logs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
