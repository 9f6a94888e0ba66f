#!/usr/bin/env bash
# The Linux program with no display and no sound card (SDL's offscreen video
# and disk audio drivers): it plays the song from the first order to the last,
# ends by itself with 0, and the audio it played is the song's offline render
# byte for byte, after the one ring of silence it starts with.
set -euo pipefail
exe=$1
mxmplay=$2
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" \
  timeout 600 "$exe" &
pid=$!
wait_exit "$pid" 610
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE at the end of the song"

"$mxmplay" --wav "$work/song.wav" >/dev/null
ring=65536
played=$(stat -c %s "$work/played.raw")
song=$(($(stat -c %s "$work/song.wav") - 44))
heard=$((played - ring))
[ "$heard" -gt $((song * 9 / 10)) ] || fail "only $heard of the song's $song bytes were played"
cmp -n "$ring" "$work/played.raw" /dev/zero >/dev/null || fail "the ring did not start silent"
cmp -n "$heard" <(tail -c +$((ring + 1)) "$work/played.raw") <(tail -c +45 "$work/song.wav") ||
  fail "the played audio differs from the offline render"
echo "linux full run: ended by itself with 0; $heard bytes played equal the offline render"
