#!/usr/bin/env bash
# Installs the Debian packages a role needs, skipping everything already present.
# Usage: scripts/install-deps.sh run|web|release|test
set -euo pipefail

run_pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libpng-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  xvfb xauth ffmpeg
)
# The browser build: Emscripten (its compilers come with Python, which also
# serves the site on the machine).
web_pkgs=(
  emscripten
)
# The release files: the Windows cross compiler and zip on top of the others.
release_pkgs=(
  "${run_pkgs[@]}"
  "${web_pkgs[@]}"
  mingw-w64 g++-mingw-w64-x86-64-win32
  zip
)
test_pkgs=(
  "${release_pkgs[@]}"
  unzip
  chromium
  libgtest-dev libgmock-dev libbenchmark-dev
  libxmp-dev
  libegl-dev
  clang libclang-rt-14-dev
  wine wine64 xdotool x11-utils
  pulseaudio
)

case "${1:-}" in
  run) want=("${run_pkgs[@]}") ;;
  web) want=("${web_pkgs[@]}") ;;
  release) want=("${release_pkgs[@]}") ;;
  test) want=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 run|web|release|test" >&2; exit 2 ;;
esac

# The browser tests run under Node with npm; a machine that has neither gets Debian's.
if [ "$1" = test ] && ! command -v npm >/dev/null; then
  want+=(nodejs npm)
fi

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
