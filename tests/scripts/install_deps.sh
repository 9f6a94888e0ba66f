#!/usr/bin/env bash
# scripts/install-deps.sh as root, as a user with sudo and as a user without:
# with nothing missing it succeeds for anyone and calls nothing; with packages
# missing, root installs them and a user goes through sudo, and a user without
# sudo is told which packages are missing and the command that installs them,
# with exit code 1.
# Usage: install_deps.sh ROOT
ROOT=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# case | user id | sudo there? | missing packages | exit code | apt-get's calls, ";" between
installed() {
  local name=$1 uid=$2 sudo=$3 missing=$4 rc=$5 calls=$6 bin log
  bin=$(mktemp -d "$TMP/bin.XXXXXX")
  log=$bin.log
  make_deps_bin "$bin"
  [ "$sudo" = no ] || make_sudo "$bin"
  : >"$log"
  run env -i PATH="$bin" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$log" \
    "$ROOT/scripts/install-deps.sh" run
  local got
  got=$(tr '\n' ';' <"$log")
  if [ "$RC" -ne "$rc" ] || [ "$got" != "$calls" ]; then
    fail "$name: expected exit code $rc and calls '$calls'; exit code $RC, calls '$got', said: $ERR"
  elif [ -n "$missing" ] && [ "$sudo" = no ] && [ "$uid" != 0 ] &&
    { [[ "$ERR" != *"missing Debian packages: $missing"* ]] || [[ "$ERR" != *"as root, run: apt-get install $missing"* ]]; }; then
    fail "$name: does not name the packages and the command: $ERR"
  else
    echo "$name: exit code $RC${ERR:+, said: $ERR}"
  fi
}
installed "nothing missing, a user without sudo" 1000 no "" 0 ""
installed "nothing missing, root" 0 no "" 0 ""
installed "missing, a user without sudo" 1000 no "xauth ffmpeg" 1 ""
installed "missing, a user with sudo" 1000 yes "xauth ffmpeg" 0 \
  "sudo apt-get update -qq;sudo apt-get install -y -qq --no-install-recommends xauth ffmpeg;"
installed "missing, root" 0 no "xauth ffmpeg" 0 \
  "apt-get update -qq;apt-get install -y -qq --no-install-recommends xauth ffmpeg;"
finish
