#!/usr/bin/env bash
# Installs what building and testing need (Debian 12, as root or with sudo),
# builds every preset and runs every suite through CTest.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

./scripts/install-deps.sh test

for preset in linux windows web asan tsan; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

# The browser tests drive chromium with the Node packages of their lock file.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tests/web --no-audit --no-fund --loglevel=error

# The linux suite's end-to-end tests run build/windows/bin/talus-mire.exe under
# Wine and build/web/bin/index.html in chromium.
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
