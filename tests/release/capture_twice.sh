#!/usr/bin/env bash
# A short capture at the release's 1440x1080, made twice in different folders
# under different umasks and time zones: the same bytes both times.
# Usage: capture_twice.sh TALUS_RENDER
set -euo pipefail
render=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/one" "$tmp/two/elsewhere"
(cd "$tmp/one" && "$render" --size 1440x1080 --from 10 --to 11 capture.mp4 2>/dev/null) || fail "the first capture failed"
(cd "$tmp/two/elsewhere" && umask 077 && TZ=Asia/Kathmandu "$render" --size 1440x1080 --from 10 --to 11 capture.mp4 2>/dev/null) ||
  fail "the second capture failed"
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$tmp/one/capture.mp4")
[ "$size" = "1440,1080" ] || fail "the capture is $size, not 1440,1080"
cmp "$tmp/one/capture.mp4" "$tmp/two/elsewhere/capture.mp4" || fail "the two captures differ"
echo "same bytes: a 1 s capture at 1440x1080 ($(stat -c %s "$tmp/one/capture.mp4") bytes)"
