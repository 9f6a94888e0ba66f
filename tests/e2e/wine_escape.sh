#!/usr/bin/env bash
# The Windows program under Wine in a virtual 640x480 display: starts, draws,
# and ends on Escape with exit code 0.
set -euo pipefail
exe=$1
prefix=$2
if [ -z "${TALUS_E2E_DISPLAY:-}" ]; then
  exec env TALUS_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
export WINEPREFIX=$prefix WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  timeout 300 wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
  # Unmanaged windows close at once instead of waiting for a window manager.
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  timeout 60 wineserver -w || true
fi

timeout 120 wine "$exe" &
pid=$!
wid=$(demo_window 60)
sleep 4
levels=$(screen_levels)
[ "$levels" -gt 16 ] || fail "the window shows no scene ($levels grey levels)"
press_escape "$wid"
wait_exit "$pid" 30
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Escape"
echo "windows demo under wine: window drawn ($levels grey levels), ended on Escape with 0"
