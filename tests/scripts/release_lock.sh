#!/usr/bin/env bash
# scripts/release.sh one at a time: a second release started while the first
# builds is refused with one line and touches nothing, the first finishes with
# its build folder whole, and the next release after it runs.
# Usage: release_lock.sh ROOT
ROOT=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
proj=$TMP/project
make_release_tree "$proj"
release=$proj/scripts/release.sh
hold=$TMP/hold
trap 'touch "$hold.go"; wait; rm -rf "$TMP"' EXIT

FAKE_CMAKE_HOLD=$hold release_env "$release" --only linux --out "$TMP/first" >"$TMP/first.log" 2>&1 &
first=$!
for _ in $(seq 200); do
  [ -e "$hold.started" ] || ! kill -0 $first 2>/dev/null && break
  sleep 0.1
done
[ -e "$hold.started" ] || { cat "$TMP/first.log" >&2; fail "the first release did not reach its build"; exit 1; }

run release_env timeout 30 "$release" --only linux --out "$TMP/second"
if [ "$RC" -ne 1 ] || [ "$(grep -c . <<<"$ERR")" -ne 1 ] || [[ "$ERR" != *"another release is running"* ]]; then
  fail "the second release: expected exit code 1 and one line; exit code $RC, said: $ERR"
else
  echo "the second release: $ERR"
fi
[ ! -e "$TMP/second" ] || fail "the second release wrote $TMP/second"

touch "$hold.go"
RC=0
wait $first || RC=$?
if [ "$RC" -ne 0 ] || [ ! -f "$TMP/first/talus-mire-linux-x86_64.tar.gz" ]; then
  fail "the first release: exit code $RC, said: $(cat "$TMP/first.log")"
else
  echo "the first release: $(tail -n 1 "$TMP/first.log")"
fi

run release_env "$release" --only linux --out "$TMP/third"
[ "$RC" -eq 0 ] || fail "the release after the first: exit code $RC, said: $ERR"
finish
