#!/usr/bin/env bash
# The Linux program under a virtual 640x480 display: opens its window, draws
# frames, and ends on Escape with exit code 0, the desktop mode restored.
set -euo pipefail
exe=$1
if [ -z "${TALUS_E2E_DISPLAY:-}" ]; then
  exec env TALUS_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy

"$exe" &
pid=$!
wid=$(demo_window 30)
sleep 3
levels=$(screen_levels)
[ "$levels" -gt 16 ] || fail "the window shows no scene ($levels grey levels)"
press_escape "$wid"
wait_exit "$pid" 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Escape"
check_desktop_mode
echo "linux demo: window drawn ($levels grey levels), ended on Escape with 0"
