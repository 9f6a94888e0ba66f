#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, ASan, UBSan) into build/fuzz and
# runs them from the committed seeds, side by side: the player's (modules,
# from fuzz/corpus) for half of SECONDS, the XM importer's (XM files, from
# fuzz/corpus-xm) for the rest.
# Usage: fuzz/run.sh [SECONDS]   (default 60)
set -euo pipefail
usage() {
  echo "usage: fuzz/run.sh [SECONDS]   (a whole number of seconds, 1 to 999999999; default 60)"
}
# SECONDS is checked as plain text before anything is built and before any
# arithmetic: $(( )) would run a command hidden in an array subscript, libFuzzer
# takes a time of 0 as no limit at all, and nine digits stay inside its int.
seconds=60
case $# in
  0) ;;
  1)
    case "$1" in -h|--help) usage; exit 0 ;; esac
    if ! [[ "$1" =~ ^[1-9][0-9]{0,8}$ ]]; then
      echo "fuzz/run.sh: SECONDS must be a whole number from 1 to 999999999, not '$1'" >&2
      usage >&2
      exit 2
    fi
    seconds=$1 ;;
  *) usage >&2; exit 2 ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/fuzz"
mkdir -p "$out/corpus" "$out/corpus-xm"

cxx="$(command -v clang++-14 || command -v clang++)" ||
  { echo "fuzz/run.sh: no clang++ (scripts/install-deps.sh test installs it)" >&2; exit 1; }
flags=(-std=c++20 -O1 -g -ffp-contract=off -fno-fast-math -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")
# The player's sources as its CMakeLists.txt picks them: the block loops of the
# processor's own folder, or the plain loops alone.
sources=()
for f in "$root"/player/*.cpp; do
  [ "$(basename "$f")" = mixer_plain_only.cpp ] || sources+=("$f")
done
case "$(uname -m)" in
  x86_64|i?86) sources+=("$root"/player/x86/*.cpp) ;;
  *) sources+=("$root/player/mixer_plain_only.cpp") ;;
esac
# Each source is compiled once, as many at a time as there are cores, and
# linked into both fuzzers. A failed compile ends the script at its wait.
mkdir -p "$out/obj"
running=()
for f in "${sources[@]}" "$root"/tools/xmimport/xm_*.cpp "$root"/fuzz/fuzz_*.cpp; do
  "$cxx" "${flags[@]}" -c "$f" -o "$out/obj/$(basename "${f%.cpp}").o" &
  running+=($!)
  if [ ${#running[@]} -ge "$(nproc)" ]; then
    wait "${running[0]}"
    running=("${running[@]:1}")
  fi
done
for pid in "${running[@]}"; do wait "$pid"; done
player_objects=()
for f in "${sources[@]}"; do player_objects+=("$out/obj/$(basename "${f%.cpp}").o"); done
"$cxx" "${flags[@]}" "${player_objects[@]}" "$out/obj/fuzz_player.o" -o "$out/fuzz_player"
"$cxx" "${flags[@]}" "${player_objects[@]}" "$out"/obj/xm_*.o "$out/obj/fuzz_xmimport.o" -o "$out/fuzz_xmimport"

# New inputs go to build/fuzz/corpus and corpus-xm; the committed seeds are
# only read; the XM seeds are also the corpus's songs, where it has them.
# libFuzzer reads a time of 0 as no limit: each gets at least a second.
player_seconds=$(( (seconds + 1) / 2 ))
xm_seconds=$(( seconds - player_seconds ))
[ "$xm_seconds" -ge 1 ] || xm_seconds=1
xm_seeds=("$root/fuzz/corpus-xm")
[ -d "$root/testkit/corpus/xm" ] && xm_seeds+=("$root/testkit/corpus/xm")
# Side by side, each on a core of its own where there are two; the player's
# lines are shown after the importer's, so the two do not interleave.
"$out/fuzz_player" "$out/corpus" "$root/fuzz/corpus" \
  -max_total_time="$player_seconds" -rss_limit_mb=2048 -timeout=20 -max_len=131072 -print_final_stats=1 \
  >"$out/fuzz_player.log" 2>&1 &
player=$!
status=0
"$out/fuzz_xmimport" "$out/corpus-xm" "${xm_seeds[@]}" \
  -max_total_time="$xm_seconds" -rss_limit_mb=2048 -timeout=20 -max_len=131072 -print_final_stats=1 || status=$?
wait "$player" || status=$?
cat "$out/fuzz_player.log"
exit "$status"
