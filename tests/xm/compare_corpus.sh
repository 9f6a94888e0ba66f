#!/usr/bin/env bash
# Renders every XM song in DIR (default build/xm-corpus, filled by
# scripts/fetch-xm-corpus.sh) twice, by the reference player (libxmp) and by
# mxmplay, which imports the XM, over the same length: the song's own length or
# the first SECONDS, whichever is shorter. Prints a table: song, seconds, the
# correlations of the loudness envelopes and of the spectra over time
# (audio_compare), how far the two have drifted apart by the end and both
# correlations again with that drift taken out stretch by stretch, and how
# many kinds of loss the import reported.
# With --min-loudness/--min-spectrum, a song below either floor is marked LOW
# and the script ends with exit code 1.
# Usage: tests/xm/compare_corpus.sh [--build BUILD] [--seconds S]
#          [--min-loudness X] [--min-spectrum Y] [DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/linux
seconds=60
min_loudness=""
min_spectrum=""
dir=""
usage="usage: tests/xm/compare_corpus.sh [--build BUILD] [--seconds S] [--min-loudness X] [--min-spectrum Y] [DIR]"

fail() { echo "compare_corpus: $*" >&2; exit 1; }
number() { [[ $2 =~ ^[0-9]+([.][0-9]+)?$ ]] || fail "$1 needs a number; $usage"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || fail "$usage"; build=$2; shift 2 ;;
    --seconds) [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 600 ] ||
                 fail "--seconds needs a whole number of 1..600; $usage"
               seconds=$2; shift 2 ;;
    --min-loudness) [ $# -ge 2 ] || fail "$usage"; number "$1" "$2"; min_loudness=$2; shift 2 ;;
    --min-spectrum) [ $# -ge 2 ] || fail "$usage"; number "$1" "$2"; min_spectrum=$2; shift 2 ;;
    -*) fail "unknown option $1; $usage" ;;
    *) [ -z "$dir" ] || fail "$usage"; dir=$1; shift ;;
  esac
done
dir=${dir:-$root/build/xm-corpus}

reference=$build/bin/xm-reference-render
ours=$build/bin/mxmplay
compare=$build/bin/audio_compare
for tool in "$reference" "$ours" "$compare"; do
  [ -x "$tool" ] || fail "$tool is not built (the reference render needs libxmp: scripts/install-deps.sh test)"
done
[ -d "$dir" ] || fail "$dir is not a folder (scripts/fetch-xm-corpus.sh fills one)"
shopt -s nullglob
songs=("$dir"/*.xm)
[ ${#songs[@]} -gt 0 ] || fail "no .xm songs in $dir"

work=$(mktemp -d "${TMPDIR:-/tmp}/xm-compare.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

rate=44100
low=0
format='%-34s %7s %9s %9s %8s %9s %11s %6s%s\n'
printf "$format" song seconds loudness spectrum drift_ms loud_re spectrum_re losses ""
# refused NAME WHO FILE: a row for a song that a player would not render.
refused() {
  printf "$format" "$1" - - - - - - - "  $2 refused: $(tail -n1 "$3")"
  low=1
}
for song in "${songs[@]}"; do
  name=$(basename "$song" .xm)
  if ! length=$("$reference" "$song" --length 2>"$work/err"); then
    refused "$name" reference "$work/err"
    continue
  fi
  frames=$((seconds * rate))
  [ "$length" -gt 0 ] && [ "$length" -lt "$frames" ] && frames=$length
  if ! "$reference" "$song" --wav "$work/ref.wav" --frames "$frames" 2>"$work/err"; then
    refused "$name" reference "$work/err"
    continue
  fi
  if ! "$ours" "$song" --wav "$work/our.wav" --frames "$frames" 2>"$work/losses"; then
    refused "$name" mxmplay "$work/losses"
    continue
  fi
  losses=$(grep -c . "$work/losses" || true)
  read -r _ secs _ loud _ spectrum _ drift _ loud_re _ spectrum_re \
    < <("$compare" "$work/ref.wav" "$work/our.wav" 2>"$work/err") || fail "$(cat "$work/err")"
  mark=""
  if { [ -n "$min_loudness" ] && awk "BEGIN{exit !($loud < $min_loudness)}"; } ||
     { [ -n "$min_spectrum" ] && awk "BEGIN{exit !($spectrum < $min_spectrum)}"; }; then
    mark="  LOW"
    low=1
  fi
  printf "$format" "$name" "$secs" "$loud" "$spectrum" "$drift" "$loud_re" "$spectrum_re" "$losses" "$mark"
done
[ "$low" -eq 0 ] || fail "songs below the floors (loudness ${min_loudness:--}, spectrum ${min_spectrum:--}) or refused"
