#!/usr/bin/env bash
# Installs what building and testing need (Debian 12, as root or with sudo),
# builds all four presets and runs every suite through CTest.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

./scripts/install-deps.sh test

for preset in linux windows asan tsan; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

# The Windows end-to-end tests in the linux suite run build/windows/bin/talus-mire.exe.
total=0
for preset in linux asan tsan; do
  echo "== test $preset"
  ctest --preset "$preset" -j"$jobs" | tee "build/$preset/ctest.log"
  count=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "build/$preset/ctest.log")
  total=$((total + ${count:-0}))
done

if [ -x fuzz/run.sh ]; then
  echo "== fuzz"
  fuzz/run.sh 60
fi

# Reached only when every suite passed (set -e stops at the first failure).
echo "tests: $total passed, 0 failed"
