#!/usr/bin/env bash
# Runs a demo command under a virtual display, 640x480 unless TALUS_E2E_SCREEN
# names another size: its window opens and draws the picture scaled to fit the
# screen at 4:3 with black bars beside or above and below it, and it ends on
# Escape with exit code 0, the desktop mode restored.
# Usage: escape.sh LABEL SETTLE_SECONDS COMMAND [ARG...]
set -euo pipefail
if [ -z "${TALUS_E2E_DISPLAY:-}" ]; then
  exec env TALUS_E2E_DISPLAY=1 "$(dirname "$0")/on_display.sh" "$0" "$@"
fi
label=$1
settle=$2
shift 2
. "$(dirname "$0")/lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

# The largest 4:3 rectangle that fits the screen, centred. The bars are
# checked a pixel away from it, since an odd margin may fall either way.
screen_w=${SCREEN%x*}
screen_h=${SCREEN#*x}
picture_w=$screen_w
picture_h=$((screen_w * 3 / 4))
if [ "$picture_h" -gt "$screen_h" ]; then
  picture_h=$screen_h
  picture_w=$((screen_h * 4 / 3))
fi
bar_w=$(((screen_w - picture_w) / 2 - 1))
bar_h=$(((screen_h - picture_h) / 2 - 1))
check_bars() {
  local at
  if [ "$bar_w" -gt 0 ]; then
    for at in 0 $((screen_w - bar_w)); do
      [ "$(screen_levels "${bar_w}x$screen_h" "$at" 0)" -eq 1 ] || fail "the bar at x=$at is not plain"
    done
  fi
  if [ "$bar_h" -gt 0 ]; then
    for at in 0 $((screen_h - bar_h)); do
      [ "$(screen_levels "${screen_w}x$bar_h" 0 "$at")" -eq 1 ] || fail "the bar at y=$at is not plain"
    done
  fi
}

timeout 120 "$@" &
pid=$!
wid=$(demo_window 60)
sleep "$settle"
picture_x=$(((screen_w - picture_w) / 2))
picture_y=$(((screen_h - picture_h) / 2))
levels=$(screen_levels "${picture_w}x$picture_h" "$picture_x" "$picture_y")
[ "$levels" -gt 16 ] || fail "the window shows no scene ($levels grey levels)"
# A picture drawn for a window of another size is cut off at one side or
# another: the strip along each of its edges shows some of the scene.
strip_w=$((picture_w / 8))
strip_h=$((picture_h / 8))
for strip in "left ${strip_w}x$picture_h 0 0" "right ${strip_w}x$picture_h $((picture_w - strip_w)) 0" \
  "top ${picture_w}x$strip_h 0 0" "bottom ${picture_w}x$strip_h 0 $((picture_h - strip_h))"; do
  read -r edge size dx dy <<<"$strip"
  n=$(screen_levels "$size" $((picture_x + dx)) $((picture_y + dy)))
  [ "$n" -gt 4 ] || fail "the picture's $edge edge is empty ($n grey levels)"
done
check_bars
press_escape "$wid"
wait_exit "$pid" 30
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Escape"
check_desktop_mode
echo "$label: window drawn on $SCREEN ($levels grey levels in the ${picture_w}x$picture_h picture), ended on Escape with 0"
