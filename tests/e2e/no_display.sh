#!/usr/bin/env bash
# Without any display the program says so in one line and exits non-zero.
set -uo pipefail
exe=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$exe" 2>&1 >/dev/null)
rc=$?
[ "$rc" -ne 0 ] || { echo "FAIL: exit code 0 without a display" >&2; exit 1; }
[ "$rc" -ne 124 ] || { echo "FAIL: the program ran on without a display" >&2; exit 1; }
lines=$(printf '%s\n' "$err" | grep -c .)
[ "$lines" -eq 1 ] || { echo "FAIL: expected one line, got: $err" >&2; exit 1; }
grep -q 'no display' <<<"$err" || { echo "FAIL: unclear message: $err" >&2; exit 1; }
echo "no display: '$err', exit code $rc"
