#!/usr/bin/env bash
# Runs a command on a private Xvfb screen, WIDTHxHEIGHT (640x480 unless
# TALUS_E2E_SCREEN names another size), and ends with the command's exit code.
# The server picks a free display number itself (-displayfd), so a run that
# starts while the previous run's server is still going away gets another
# number instead of a half-dead one; the server is stopped and waited for
# before this script ends, so the next run finds its number free.
# Usage: on_display.sh COMMAND [ARG...]
set -euo pipefail
dir=$(mktemp -d)
xvfb_pid=""
stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
Xvfb -displayfd 3 -screen 0 "${TALUS_E2E_SCREEN:-640x480}x24" -nolisten tcp \
  3>"$dir/display" >"$dir/log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  grep -q . "$dir/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$dir/log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
number=$(head -n 1 "$dir/display")
[ -n "$number" ] || { echo "FAIL: Xvfb named no display within 30 s" >&2; exit 1; }
code=0
DISPLAY=":$number" "$@" || code=$?
exit "$code"
