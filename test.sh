#!/usr/bin/env bash
# Installs what building and testing need (Debian 12, as root or with sudo),
# builds every preset and runs every suite through CTest.
#   ./test.sh          everything, as CI runs it
#   ./test.sh --quick  the linux preset and its quick tests only: a few minutes
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac

./scripts/install-deps.sh test

if [ $quick = 1 ]; then
  presets=(linux)
  tested=(linux)
else
  presets=(linux windows web asan tsan)
  tested=(linux asan tsan)
fi

for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

# Every test says what it costs, so that --quick and the reports can sort them.
unlabelled=$(ctest --test-dir build/linux -N -LE '^(quick|gl|e2e|browser|release)$' | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$unlabelled" ]; then
  echo "tests without a cost label (quick, gl, e2e, browser or release):" >&2
  echo "$unlabelled" >&2
  exit 1
fi

if [ $quick = 0 ]; then
  # The browser tests drive chromium with the Node packages of their lock file.
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi

# The linux suite's end-to-end tests run build/windows/bin/talus-mire.exe under
# Wine and build/web/bin/index.html in chromium.
total=0
count_passed() {
  local count
  count=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "build/$1/ctest.log")
  total=$((total + ${count:-0}))
}

echo "== test linux"
label=()
# The real-time runs (the demo under Xvfb and Wine) take what the processors
# have left and draw fewer frames when they are busy: one test more than there
# are cores keeps the cores working beside them.
parallel=$((jobs + 1))
if [ $quick = 1 ]; then
  label=(-L '^quick$')
  parallel=$jobs
fi
ctest --preset linux -j"$parallel" "${label[@]}" | tee build/linux/ctest.log
count_passed linux

if [ $quick = 0 ]; then
  # The sanitizer suites side by side, each into its log, shown when both are
  # done: the long waits of one (a hung encoder, signals) leave room for the
  # other.
  echo "== test asan and tsan"
  pids=()
  for preset in asan tsan; do
    ctest --preset "$preset" -j"$jobs" >"build/$preset/ctest.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  for preset in asan tsan; do
    echo "== test $preset"
    cat "build/$preset/ctest.log"
  done
  [ $failed = 0 ] || exit 1
  count_passed asan
  count_passed tsan
fi

if [ $quick = 0 ] && [ -x fuzz/run.sh ]; then
  echo "== fuzz"
  fuzz/run.sh 60
fi

# The slowest tests of this run, so that the next slow one is seen when it comes.
echo "== the ten slowest tests"
for preset in "${tested[@]}"; do
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "build/$preset/ctest.log" |
    sed "s/\$/ ($preset)/"
done | sort -rn | awk 'NR <= 10 { printf "%9.1f s  %s %s\n", $1, $2, $3 }'

# Reached only when every suite passed (set -e stops at the first failure).
echo "tests: $total passed, 0 failed"
