# Sourced by the tools. vorn_display: when there is no display, starts one Xvfb server for the
# rest of the calling shell, exports DISPLAY and stops the server when that shell exits (a
# script with its own exit trap calls vorn_display_stop from it). The server picks a free
# display number itself (-displayfd), so runs started at the same moment (two clones, say)
# never race for one number as `xvfb-run -a` does.
VORN_XVFB_PID=""
VORN_XVFB_FILE=""

vorn_display_stop() {
  if [ -n "$VORN_XVFB_PID" ]; then
    kill "$VORN_XVFB_PID" 2>/dev/null || true
    wait "$VORN_XVFB_PID" 2>/dev/null || true
    VORN_XVFB_PID=""
  fi
  if [ -n "$VORN_XVFB_FILE" ]; then rm -f "$VORN_XVFB_FILE"; fi
}

vorn_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  VORN_XVFB_FILE="$(mktemp)"
  # -noreset: without it the server resets each time its last client leaves, and a test that
  # connects in that moment (late in a run, when few are left) cannot open the display.
  # SIGUSR1 at its default: an X server that starts with it ignored signals whoever started it.
  env --default-signal=USR1 Xvfb -displayfd 3 -screen 0 "${VORN_SCREEN:-2560x1440x24}" -nolisten tcp -noreset 3>"$VORN_XVFB_FILE" >/dev/null 2>&1 &
  VORN_XVFB_PID=$!
  trap vorn_display_stop EXIT
  # The number is written once the server accepts clients; a busy machine may take a while.
  local waited=0
  until [ "$(wc -l <"$VORN_XVFB_FILE")" -ge 1 ]; do
    if ! kill -0 "$VORN_XVFB_PID" 2>/dev/null || [ "$waited" -ge 600 ]; then
      echo "Xvfb did not start" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  DISPLAY=":$(head -n 1 "$VORN_XVFB_FILE")"
  export DISPLAY
}
