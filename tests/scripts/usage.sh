#!/usr/bin/env bash
# The scripts' --help and -h print the usage on standard output and exit with
# 0; a wrong or missing argument prints it on standard error and exits with 2,
# before anything else.
# Usage: usage.sh ROOT
ROOT=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
make_release_tree "$TMP/release"
release_path=$PATH_FAKE
make_fuzz_tree "$TMP/fuzz"
fuzz_path=$PATH_FAKE
make_deps_bin "$TMP/deps"
: >"$TMP/deps.log"

# script | exit code | arguments...
usage() {
  local script=$1 rc=$2 name
  shift 2
  name="$script $*"
  case "$script" in
    release.sh) run env PATH="$release_path" "$TMP/release/scripts/release.sh" "$@" ;;
    run.sh) run env PATH="$fuzz_path" "$TMP/fuzz/fuzz/run.sh" "$@" ;;
    install-deps.sh)
      run env -i PATH="$TMP/deps" FAKE_UID=0 FAKE_LOG="$TMP/deps.log" "$ROOT/scripts/install-deps.sh" "$@" ;;
  esac
  local shown=$OUT quiet=$ERR
  [ "$rc" -eq 0 ] || { shown=$ERR; quiet=$OUT; }
  if [ "$RC" -ne "$rc" ] || [[ "$shown" != *"usage: "*"$script"* ]] || [ -n "$quiet" ]; then
    fail "$name: expected exit code $rc and the usage on $([ "$rc" -eq 0 ] && echo stdout || echo stderr) alone;" \
      "exit code $RC, stdout: '$OUT', stderr: '$ERR'"
  else
    echo "$name: exit code $RC"
  fi
}
for help in --help -h; do
  usage release.sh 0 $help
  usage install-deps.sh 0 $help
  usage run.sh 0 $help
done
usage release.sh 2 --bogus
usage release.sh 2 --out
usage release.sh 2 --out ""
usage release.sh 2 --only
usage release.sh 2 --only linux,mac
usage install-deps.sh 2
usage install-deps.sh 2 everything
usage install-deps.sh 2 run extra
usage run.sh 2 60 extra
[ ! -e "$TMP/release/build" ] && [ ! -e "$TMP/fuzz/compiler.log" ] && [ ! -s "$TMP/deps.log" ] ||
  fail "a script went on after its usage"
finish
