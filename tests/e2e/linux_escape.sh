#!/usr/bin/env bash
# The Linux program opens its window under Xvfb, draws, and ends on Escape.
set -euo pipefail
SDL_AUDIODRIVER=dummy exec "$(dirname "$0")/escape.sh" "linux demo" 3 "$1"
