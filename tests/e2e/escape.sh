#!/usr/bin/env bash
# Runs a demo command under a virtual 640x480 display: its window opens and
# draws, and it ends on Escape with exit code 0, the desktop mode restored.
# Usage: escape.sh LABEL SETTLE_SECONDS COMMAND [ARG...]
set -euo pipefail
if [ -z "${TALUS_E2E_DISPLAY:-}" ]; then
  exec env TALUS_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
label=$1
settle=$2
shift 2
. "$(dirname "$0")/lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

timeout 120 "$@" &
pid=$!
wid=$(demo_window 60)
sleep "$settle"
levels=$(screen_levels)
[ "$levels" -gt 16 ] || fail "the window shows no scene ($levels grey levels)"
press_escape "$wid"
wait_exit "$pid" 30
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Escape"
check_desktop_mode
echo "$label: window drawn ($levels grey levels), ended on Escape with 0"
