#!/usr/bin/env bash
# scripts/release.sh --out: a relative folder is the caller's, not the
# project's, and the last line names the folder in full; a folder that holds
# anything but an earlier release's files is refused with one line and left
# as it was, whatever its entries are called.
# Usage: release_out.sh ROOT
ROOT=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
proj=$TMP/project
make_release_tree "$proj"
tarball=talus-mire-linux-x86_64.tar.gz

# case | folder to run in | --out (none for the default) | where the files must go
released() {
  local name=$1 from=$2 out=$3 expected=$4 args=(--only linux) last
  [ -z "$out" ] || args+=(--out "$out")
  mkdir -p "$from"
  run release_env bash -c 'cd "$1" && shift && exec "$@"' - "$from" "$proj/scripts/release.sh" "${args[@]}"
  last=$(tail -n 1 <<<"$OUT")
  if [ "$RC" -ne 0 ]; then
    fail "$name: exit code $RC: $ERR"
  elif [ "$(cd "$expected" 2>/dev/null && ls -A)" != "$(printf '%s\n' SHA256SUMS "$tarball")" ]; then
    fail "$name: $expected holds '$(ls -A "$expected" 2>&1)'; elsewhere: $(cd "$TMP" && find . -name "$tarball" | tr '\n' ' ')"
  elif [[ "$last" != *" $expected" ]]; then
    fail "$name: the last line does not name $expected: '$last'"
  else
    echo "$name: $last"
  fi
}
released "relative, from another folder" "$TMP/caller" rel "$TMP/caller/rel"
released "relative, up and over" "$TMP/caller/sub" ../up "$TMP/caller/up"
released "relative, with a slash at the end" "$TMP/caller" slash/ "$TMP/caller/slash"
released "absolute" "$TMP/caller" "$TMP/abs" "$TMP/abs"
released "the default, from another folder" "$TMP/caller" "" "$proj/dist"
# A folder that is empty, or holds an earlier release (more files than this
# one makes), is replaced by the new release.
mkdir "$TMP/empty" "$TMP/earlier"
touch "$TMP/earlier/talus-mire-windows-x64.zip" "$TMP/earlier/$tarball" "$TMP/earlier/SHA256SUMS"
released "an empty folder" "$TMP/caller" ../empty "$TMP/empty"
released "an earlier release" "$TMP/caller" ../earlier "$TMP/earlier"

# case | what the folder holds | its name in the one line of the refusal
refused() {
  local name=$1 entry=$2 said=$3 out mine before
  out=$(mktemp -d "$TMP/out.XXXXXX")
  touch "$out/SHA256SUMS"
  mine=$out/$entry
  case "$entry" in
    */) mkdir "$out/$entry" && mine=$out/${entry}mine.txt ;;
  esac
  echo mine >"$mine"
  before=$(ls -lA "$out")
  run release_env "$proj/scripts/release.sh" --only linux --out "$out"
  if [ "$RC" -ne 1 ] || [ "$(grep -c . <<<"$ERR")" -ne 1 ] || [[ "$ERR" != *"holds $said, which is not a release file"* ]]; then
    fail "$name: expected exit code 1 and one line naming $said; exit code $RC, said: $ERR"
  elif [ "$(cat "$mine" 2>&1)" != mine ] || [ "$(ls -lA "$out")" != "$before" ]; then
    fail "$name: the folder was changed: $(ls -A "$out" | tr '\n' ' ')"
  else
    echo "$name: $ERR"
  fi
}
refused "a name starting with two dots" ..notes.txt ..notes.txt
refused "a name starting with three dots" ...keep ...keep
refused "a hidden file" .hidden .hidden
refused "a plain file" notes.txt notes.txt
refused "a name starting with a dash" -rf -rf
refused "a release file's name on a folder" $tarball/ $tarball

# Not a folder at all.
echo mine >"$TMP/a-file"
run release_env "$proj/scripts/release.sh" --only linux --out "$TMP/a-file"
if [ "$RC" -ne 1 ] || [ "$(cat "$TMP/a-file")" != mine ]; then
  fail "a file as --out: exit code $RC, said: $ERR"
fi
finish
