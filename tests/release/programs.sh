#!/usr/bin/env bash
# Unpacks a released program and starts it as its user would: the Windows
# program (after its imports are checked) under Wine, the Linux one under a
# virtual display with no sound card; each draws and ends on Escape.
# Usage: programs.sh windows DIST WINEPREFIX | programs.sh linux DIST
set -euo pipefail
e2e=$(cd "$(dirname "$0")/../e2e" && pwd)
kind=$1
dist=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case "$kind" in
  windows)
    unzip -q "$dist/talus-mire-windows-x64.zip" -d "$tmp"
    "$e2e/windows_imports.sh" "$tmp/talus-mire.exe"
    "$e2e/wine_escape.sh" "$tmp/talus-mire.exe" "$3" ;;
  linux)
    tar -xzf "$dist/talus-mire-linux-x86_64.tar.gz" -C "$tmp"
    "$e2e/linux_escape.sh" "$tmp/talus-mire-linux-x86_64/talus-mire" ;;
  *) echo "usage: $0 windows DIST WINEPREFIX | linux DIST" >&2; exit 2 ;;
esac
