#!/usr/bin/env bash
# Installs what the browser build needs (Debian 12, as root or with sudo),
# builds the web preset into build/web/bin and serves that folder on this
# machine only. Usage: ./web.sh [PORT]   (default 8000)
set -euo pipefail
cd "$(dirname "$0")"
port="${1:-8000}"
case "$port" in
  '' | *[!0-9]*) echo "web.sh: the port must be a number, not '$port'" >&2; exit 2 ;;
esac

./scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
echo "web.sh: open http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/bin
