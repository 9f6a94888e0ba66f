# shellcheck shell=bash
# Shared steps of the scripts' tests, sourced with the project's root as ROOT.
# Each script under test runs as a copy in a small tree of its own under TMP,
# with stand-ins for what is slow or changes the machine (cmake, clang++,
# dpkg-query, apt-get, sudo): the tests build nothing, install nothing and
# leave the checkout and its build/ alone, so several can run at once.
set -uo pipefail
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
  echo "all passed"
}

# Runs a command with no input and leaves its exit code, standard output and
# standard error in RC, OUT and ERR.
# shellcheck disable=SC2034  # read by the tests that source this
run() {
  RC=0
  "$@" </dev/null >"$TMP/.out" 2>"$TMP/.err" || RC=$?
  OUT=$(<"$TMP/.out")
  ERR=$(<"$TMP/.err")
}

# The release script in DIR, with a cmake on PATH_FAKE that "builds" a target
# by writing a small file where the real build puts it, and an install-deps.sh
# that installs nothing. When FAKE_CMAKE_HOLD is set, a build says so in
# $FAKE_CMAKE_HOLD.started and waits for $FAKE_CMAKE_HOLD.go; a build fails
# when its folder is no longer the one its own release configured. release_env runs a command with the
# commit's date and name given, as outside a git checkout.
make_release_tree() {
  local dir=$1
  mkdir -p "$dir/scripts" "$dir/bin"
  cp "$ROOT/scripts/release.sh" "$ROOT/scripts/talus-mire.nfo.in" "$dir/scripts/"
  printf '#!/bin/sh\nexit 0\n' >"$dir/scripts/install-deps.sh"
  cat >"$dir/bin/cmake" <<'EOF'
#!/bin/sh
if [ "$1" = --preset ]; then
  mkdir -p "build/$2" && echo $PPID >"build/$2/configured"
  exit 0
fi
# cmake --build --preset PRESET -jN --target TARGET...
preset=$3
shift 5
if [ -n "${FAKE_CMAKE_HOLD:-}" ]; then
  touch "$FAKE_CMAKE_HOLD.started"
  i=0
  while [ ! -e "$FAKE_CMAKE_HOLD.go" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
fi
[ "$(cat "build/$preset/configured" 2>/dev/null)" = $PPID ] ||
  { echo "fake cmake: another run replaced build/$preset during the build" >&2; exit 1; }
mkdir -p "build/$preset/bin"
for target; do echo "$target" >"build/$preset/bin/$target"; done
EOF
  chmod +x "$dir/scripts/release.sh" "$dir/scripts/install-deps.sh" "$dir/bin/cmake"
  PATH_FAKE=$dir/bin:$PATH
}
release_env() {
  PATH=$PATH_FAKE SOURCE_DATE_EPOCH=1700000000 TALUS_COMMIT=0123456789ab "$@"
}

# The fuzzing script in DIR, with a clang++-14 that logs each call to
# DIR/compiler.log, leaves an empty object file for -c and for a link a
# fuzzer that logs its name and -max_total_time to DIR/fuzzers.log.
make_fuzz_tree() {
  local dir=$1
  mkdir -p "$dir/fuzz" "$dir/bin"
  cp "$ROOT/fuzz/run.sh" "$dir/fuzz/"
  cat >"$dir/bin/clang++-14" <<EOF
#!/bin/sh
echo "\$*" >>"$dir/compiler.log"
compile=0 out=""
while [ \$# -gt 0 ]; do
  case "\$1" in
    -c) compile=1 ;;
    -o) out=\$2; shift ;;
  esac
  shift
done
if [ \$compile = 1 ]; then
  : >"\$out"
else
  printf '#!/bin/sh\nfor a; do case \$a in -max_total_time=*) echo "\${0##*/} \${a#*=}" >>"$dir/fuzzers.log" ;; esac; done\n' >"\$out"
  chmod +x "\$out"
fi
EOF
  chmod +x "$dir/fuzz/run.sh" "$dir/bin/clang++-14"
  PATH_FAKE=$dir/bin:$PATH
}

# A folder DIR to be the whole PATH of install-deps.sh: bash and grep, an id
# that says FAKE_UID, a dpkg-query that finds every package but those in
# FAKE_MISSING and an apt-get that logs its arguments to FAKE_LOG (after
# "sudo" when called through the sudo that make_sudo adds). No real sudo or
# apt-get is reachable from it.
make_deps_bin() {
  local dir=$1
  mkdir -p "$dir"
  ln -s "$(command -v bash)" "$dir/bash"
  ln -s "$(command -v grep)" "$dir/grep"
  printf '#!/bin/sh\necho "${FAKE_UID:?}"\n' >"$dir/id"
  cat >"$dir/dpkg-query" <<'EOF'
#!/bin/sh
for p; do :; done
case " ${FAKE_MISSING:-} " in
  *" $p "*) exit 1 ;;
esac
echo "install ok installed"
EOF
  printf '#!/bin/sh\necho "${FAKE_VIA:+$FAKE_VIA }apt-get $*" >>"${FAKE_LOG:?}"\n' >"$dir/apt-get"
  chmod +x "$dir/id" "$dir/dpkg-query" "$dir/apt-get"
}
make_sudo() {
  printf '#!/bin/sh\nFAKE_VIA=sudo exec "$@"\n' >"$1/sudo"
  chmod +x "$1/sudo"
}
