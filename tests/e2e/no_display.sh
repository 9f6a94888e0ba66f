#!/usr/bin/env bash
# Without a display the program says why in one line and exits with 1: that
# none was named, or which named one it could not open. So does a video driver
# that cannot make the window.
set -uo pipefail
exe=$1
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
# A socket file nobody listens on, as a crashed compositor leaves behind.
stale=""
if command -v python3 >/dev/null; then
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$run/stale-0" && stale=stale-0
fi

failures=0
# case | environment | the one line expected
check() {
  local name=$1 settings=$2 expected=$3 err rc lines
  # shellcheck disable=SC2086  # the settings are words for env
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER $settings timeout 30 "$exe" 2>&1 >/dev/null)
  rc=$?
  lines=$(printf '%s\n' "$err" | grep -c .)
  if [ "$rc" -ne 1 ] || [ "$lines" -ne 1 ] || [ "$err" != "$expected" ]; then
    echo "FAIL: $name: exit code $rc, said: $err" >&2
    echo "      expected exit code 1 and: $expected" >&2
    failures=$((failures + 1))
    return
  fi
  echo "$name: '$err', exit code $rc"
}

check "nothing named" "" \
  "talus-mire: no display available (set DISPLAY or WAYLAND_DISPLAY to run the demo)"
# Set but empty names no display, as an unset variable does.
check "both set but empty" "DISPLAY= WAYLAND_DISPLAY=" \
  "talus-mire: no display available (set DISPLAY or WAYLAND_DISPLAY to run the demo)"
check "empty DISPLAY beside a Wayland name" "DISPLAY= XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-77" \
  "talus-mire: cannot open display wayland-77"
check "no X server there" "DISPLAY=:77" \
  "talus-mire: cannot open display :77"
check "no Wayland socket" "XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-77" \
  "talus-mire: cannot open display wayland-77"
check "no runtime folder for Wayland" "WAYLAND_DISPLAY=wayland-77" \
  "talus-mire: cannot open display wayland-77"
check "no Wayland socket at an absolute path" "WAYLAND_DISPLAY=$run/wayland-77" \
  "talus-mire: cannot open display $run/wayland-77"
check "neither there" "DISPLAY=:77 XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-77" \
  "talus-mire: cannot open display :77 or wayland-77"
if [ -n "$stale" ]; then
  check "Wayland socket nobody answers" "XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=$stale" \
    "talus-mire: cannot open display $stale"
  check "stale Wayland socket and no X server" "DISPLAY=:77 XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=$stale" \
    "talus-mire: cannot open display :77 or $stale"
else
  echo "no python3 to leave a stale socket: those two cases not run"
fi
# SDL's dummy driver has no GL, so the window itself cannot be made.
check "driver without windows" "SDL_VIDEODRIVER=dummy" \
  "Error: Window Creation Error."
[ "$failures" -eq 0 ] || exit 1
