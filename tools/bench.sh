#!/usr/bin/env bash
# Runs the benchmarks whose figures the README quotes (after tools/test.sh has built them) and
# prints what each measured. A figure below its aim is printed, not failed on: a shared or
# loaded machine moves the ratios. A benchmark that fails (a decoder or a game that does not
# run, a clip that cannot be made) fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORN_BUILD_DIR:-$root/build}"
. "$root/tools/display.sh"
vorn_display
failed=0
run() {
  local name="$1"
  shift
  echo "== $name $*"
  local started=$SECONDS rc=0
  "$build/bench/$name" "$@" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$name failed (exit $rc)" >&2
    failed=1
  fi
  echo "== $name: $((SECONDS - started)) s, exit $rc"
}
run veyl_video_Mpeg1Bench "${VORN_BENCH_ROUNDS:-3}"
run veyl_video_Mpeg1AudioBench "${VORN_BENCH_ROUNDS:-3}"
run vorn_app_StartupBench "${VORN_BENCH_ROUNDS:-3}"
run tamsek_ui_KitBench
run vorn_app_FrameLoopBench
run tamsek_menus_SheetsBench
run corvane_play_VfxBench
exit "$failed"
