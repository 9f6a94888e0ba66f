#!/usr/bin/env bash
# The Linux program with no display and no sound card (SDL's offscreen video
# and disk audio drivers): it plays the song from the first order to the last,
# ends by itself with 0, and the audio it played is the song's offline render
# byte for byte, after the one ring of silence it starts with.
# With SPAN (seconds), the run is ended after that much of the song by an
# interrupt instead, a close request from the system, which ends the demo with
# 1 at once; everything played until then must equal the render.
# Usage: linux_full_run.sh PROGRAM MXMPLAY [SPAN]
set -euo pipefail
exe=$1
mxmplay=$2
span=${3:-}
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" \
  timeout 600 "$exe" &
pid=$!
if [ -n "$span" ]; then
  sleep "$span"
  kill -INT "$pid"
  wait_exit "$pid" 30
  [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE after an interrupt at $span s, not 1"
else
  wait_exit "$pid" 610
  [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE at the end of the song"
fi

"$mxmplay" --wav "$work/song.wav" >/dev/null
tail -c +45 "$work/song.wav" >"$work/song.pcm"
# The first sound lines the two up: the ring starts with at least one ring
# (65536 bytes) of silence, and the audio driver may add a buffer of its own.
first_sound() { { cmp "$1" /dev/zero 2>/dev/null || true; } | sed -n 's/.* byte \([0-9]*\).*/\1/p'; }
lead=$(( $(first_sound "$work/played.raw") - $(first_sound "$work/song.pcm") ))
[ "$lead" -ge 65536 ] && [ $((lead % 4)) -eq 0 ] || fail "the played audio starts $lead bytes in, not after the silent ring"
heard=$(($(stat -c %s "$work/played.raw") - lead))
song=$(stat -c %s "$work/song.pcm")
# The whole song, or all but the last 5 s of the span (start-up and the
# driver's own buffering take some of it).
expected=$((song * 9 / 10))
[ -z "$span" ] || expected=$(((span - 5) * 44100 * 4))
[ "$heard" -gt "$expected" ] || fail "only $heard bytes were played, $expected expected"
cmp -n "$heard" -i "$lead:0" "$work/played.raw" "$work/song.pcm" || fail "the played audio differs from the offline render"
how="by itself with 0"
[ -z "$span" ] || how="on an interrupt after $span s with 1"
echo "linux run: ended $how; after $lead bytes of silence, $heard bytes played equal the offline render"
