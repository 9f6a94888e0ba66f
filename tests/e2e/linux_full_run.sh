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
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" \
  timeout 600 "$exe" &
pid=$!
wait_exit "$pid" 610
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE at the end of the song"

"$mxmplay" --wav "$work/song.wav" >/dev/null
tail -c +45 "$work/song.wav" >"$work/song.pcm"
# The first sound lines the two up: the ring starts with at least one ring
# (65536 bytes) of silence, and the audio driver may add a buffer of its own.
first_sound() { { cmp "$1" /dev/zero 2>/dev/null || true; } | sed -n 's/.* byte \([0-9]*\).*/\1/p'; }
lead=$(( $(first_sound "$work/played.raw") - $(first_sound "$work/song.pcm") ))
[ "$lead" -ge 65536 ] && [ $((lead % 4)) -eq 0 ] || fail "the played audio starts $lead bytes in, not after the silent ring"
heard=$(($(stat -c %s "$work/played.raw") - lead))
song=$(stat -c %s "$work/song.pcm")
[ "$heard" -gt $((song * 9 / 10)) ] || fail "only $heard of the song's $song bytes were played"
cmp -n "$heard" -i "$lead:0" "$work/played.raw" "$work/song.pcm" || fail "the played audio differs from the offline render"
echo "linux full run: ended by itself with 0; after $lead bytes of silence, $heard bytes played equal the offline render"
