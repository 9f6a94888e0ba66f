#!/usr/bin/env bash
# fuzz/run.sh SECONDS: a whole number of seconds from 1 splits between the two
# fuzzers, the player's first, each at least a second; anything else (0, which
# libFuzzer takes as no limit, words, signs, leading zeros, numbers too long
# for libFuzzer, shell arithmetic that runs a command) is refused with the
# usage line and exit code 2 before anything is compiled or run.
# Usage: fuzz_seconds.sh ROOT
ROOT=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# case | SECONDS | the fuzzers' times, the player's then the importer's
fuzzed() {
  local name=$1 seconds=$2 expected=$3 dir got
  dir=$(mktemp -d "$TMP/tree.XXXXXX")
  make_fuzz_tree "$dir"
  run env PATH="$PATH_FAKE" "$dir/fuzz/run.sh" "$seconds"
  got=$(sort "$dir/fuzzers.log" 2>/dev/null | tr '\n' ' ')
  if [ "$RC" -ne 0 ] || [ "$got" != "$expected " ]; then
    fail "$name: expected '$expected'; exit code $RC, fuzzers ran as '$got', said: $ERR"
  else
    echo "$name: $got"
  fi
}
fuzzed "one second" 1 "fuzz_player 1 fuzz_xmimport 1"
fuzzed "an odd number" 5 "fuzz_player 3 fuzz_xmimport 2"
fuzzed "the longest" 999999999 "fuzz_player 500000000 fuzz_xmimport 499999999"

pwned=$TMP/pwned
# case | SECONDS
refused() {
  local name=$1 dir
  shift
  dir=$(mktemp -d "$TMP/tree.XXXXXX")
  make_fuzz_tree "$dir"
  run env PATH="$PATH_FAKE" "$dir/fuzz/run.sh" "$@"
  local wrong=()
  [ "$RC" -eq 2 ] && [[ "$ERR" == *"usage: fuzz/run.sh [SECONDS]"* ]] && [ -z "$OUT" ] ||
    wrong+=("exit code $RC, said: $OUT $ERR")
  [ ! -e "$pwned" ] || wrong+=("ran the command in it")
  [ ! -e "$dir/compiler.log" ] || wrong+=("compiled $(grep -c . "$dir/compiler.log") times")
  [ ! -e "$dir/build" ] || wrong+=("made build/")
  if [ ${#wrong[@]} -gt 0 ]; then
    fail "$name: expected the usage and exit code 2 before anything else; $(IFS=';'; echo "${wrong[*]}")"
  else
    echo "$name: $(head -n 1 <<<"$ERR")"
  fi
  rm -f "$pwned"
}
refused "no time" 0
refused "negative" -5
refused "a word" soon
refused "empty" ""
refused "a fraction" 1.5
refused "a leading zero" 010
refused "hexadecimal" 0x10
refused "with a space" " 30"
refused "ten digits" 1234567890
refused "twenty digits" 99999999999999999999
refused "a command in a subscript of a set variable" "PATH[\$(touch $pwned)]"
refused "a command in a subscript of an unset one" "a[\$(touch $pwned)]"
refused "two numbers" 5 5
finish
