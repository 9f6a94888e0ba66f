#!/usr/bin/env bash
# The Linux program opens its window under Xvfb, draws, and ends on Escape; on
# a screen of SIZE (WIDTHxHEIGHT) when one is given, else on 640x480.
# Usage: linux_escape.sh PROGRAM [SIZE]
set -euo pipefail
[ -z "${2:-}" ] || export TALUS_E2E_SCREEN=$2
SDL_AUDIODRIVER=dummy exec "$(dirname "$0")/escape.sh" "linux demo" 3 "$1"
