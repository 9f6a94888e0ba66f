#!/usr/bin/env bash
# Installs what the demo needs (Debian 12, as root or with sudo), builds the
# Linux program and starts it. Without a display it renders the demo to a video
# file instead.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh run
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -x build/linux/bin/talus-render ]; then
  echo "run.sh: no display; rendering the demo to talus-mire.mp4 instead" >&2
  build/linux/bin/talus-render talus-mire.mp4
  echo "run.sh: the demo is in $(pwd)/talus-mire.mp4"
  exit 0
fi
exec build/linux/bin/talus-mire
