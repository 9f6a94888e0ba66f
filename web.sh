#!/usr/bin/env bash
# Installs what the browser build needs (Debian 12, as root or with sudo),
# builds the web preset into build/web/bin and serves that folder on this
# machine only. Usage: ./web.sh [PORT]   (default 8000)
set -euo pipefail
cd "$(dirname "$0")"
port="${1:-8000}"
case "$port" in
  '' | *[!0-9]* | ??????*) echo "web.sh: the port must be a number from 1024 to 65535, not '$port'" >&2; exit 2 ;;
esac
if [ "$port" -lt 1024 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: the port must be a number from 1024 to 65535, not '$port'" >&2
  exit 2
fi

./scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
# Python's own server, with one line for a port in use and for Ctrl-C or SIGTERM.
exec python3 - "$port" build/web/bin <<'PY'
import functools, http.server, signal, sys

port, root = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as error:
    print(f"web.sh: cannot serve on 127.0.0.1:{port}: {error.strerror}", file=sys.stderr)
    sys.exit(1)

def stop(number, frame):
    raise KeyboardInterrupt(number)

signal.signal(signal.SIGTERM, stop)
print(f"web.sh: open http://127.0.0.1:{port}/ (Ctrl-C stops the server)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt as interrupt:
    number = interrupt.args[0] if interrupt.args else signal.SIGINT
    print("\nweb.sh: server stopped", file=sys.stderr)
    sys.exit(128 + number)
PY
