#!/usr/bin/env bash
# Installs the Debian packages a role needs, skipping everything already present.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

run_pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libpng-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  xvfb xauth ffmpeg
)
test_pkgs=(
  "${run_pkgs[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev
  clang libclang-rt-14-dev
  mingw-w64 g++-mingw-w64-x86-64-win32
  wine wine64 xdotool x11-utils
  pulseaudio
)

case "${1:-}" in
  run) want=("${run_pkgs[@]}") ;;
  test) want=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
