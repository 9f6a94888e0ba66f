#!/usr/bin/env bash
# Builds the player's fuzzer with clang (libFuzzer, ASan, UBSan) into build/fuzz
# and runs it for SECONDS seconds from the committed seed modules.
# Usage: fuzz/run.sh [SECONDS]   (default 60)
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/fuzz"
mkdir -p "$out/corpus"

cxx="$(command -v clang++-14 || command -v clang++)"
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
"$cxx" "${flags[@]}" "${sources[@]}" "$root/fuzz/fuzz_player.cpp" -o "$out/fuzz_player"

# New inputs go to build/fuzz/corpus; the committed seeds are only read.
exec "$out/fuzz_player" "$out/corpus" "$root/fuzz/corpus" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=131072 -print_final_stats=1
