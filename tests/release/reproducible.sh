#!/usr/bin/env bash
# The release command run twice on the same sources, in two folders with
# different names, umasks and time zones, a while apart: every file must come
# out byte for byte the same. Leaves the first run's files in OUT for the
# tests that start the released programs.
# Usage: reproducible.sh SOURCE_DIR OUT [ONLY]
set -euo pipefail
src=$1
out=$2
only=${3:-windows,linux,web}
fail() { echo "FAIL: $*" >&2; exit 1; }

epoch=$(git -C "$src" log -1 --format=%ct)
commit=$(git -C "$src" rev-parse --short=12 HEAD)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sources as they stand (committed or not), without build folders or .git.
copy() {
  mkdir -p "$1"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$1")
}
copy "$tmp/a/talus.mire"
copy "$tmp/second/a-longer-folder-name/src"

run() {
  local dir=$1
  shift
  (cd "$dir" && env SOURCE_DATE_EPOCH="$epoch" TALUS_COMMIT="$commit" "$@" scripts/release.sh --only "$only" >"$dir.log" 2>&1) ||
    { tail -20 "$dir.log" >&2; fail "the release command failed in $dir"; }
}
run "$tmp/a/talus.mire"
sleep 2
(umask 077 && run "$tmp/second/a-longer-folder-name/src" TZ=Pacific/Kiritimati)

a=$tmp/a/talus.mire/dist
b=$tmp/second/a-longer-folder-name/src/dist
[ "$(ls "$a")" = "$(ls "$b")" ] || fail "the two runs made different files: $(ls "$a" | tr '\n' ' ') and $(ls "$b" | tr '\n' ' ')"
for f in "$a"/*; do
  cmp "$f" "$b/${f##*/}" || fail "${f##*/} differs between the two runs"
  echo "same bytes: ${f##*/} ($(stat -c %s "$f") bytes)"
done
(cd "$a" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"

rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -r "$a" "$out"
