#!/usr/bin/env bash
# Gathers the whole XM corpus into DIR (default build/xm-corpus): the songs kept
# in testkit/corpus/xm are copied, the others are taken from the Debian packages
# that testkit/corpus/xm/SOURCES names (apt-get download, which needs no root,
# and dpkg -x into a temporary folder). Every song's SHA-256 is checked against
# SOURCES and a song that differs is refused. Songs already in DIR with the
# right checksum are left as they are, so a second run fetches nothing.
# Usage: scripts/fetch-xm-corpus.sh [DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sources="$root/testkit/corpus/xm/SOURCES"
dir=${1:-$root/build/xm-corpus}

fail() { echo "fetch-xm-corpus: $*" >&2; exit 1; }

[ $# -le 1 ] || fail "usage: scripts/fetch-xm-corpus.sh [DIR]"
[ -f "$sources" ] || fail "$sources is missing"
[ -e "$dir" ] && [ ! -d "$dir" ] && fail "$dir exists and is not a folder"
mkdir -p -- "$dir" 2>/dev/null || fail "cannot make the folder $dir"
[ -w "$dir" ] || fail "cannot write into $dir"

work=$(mktemp -d "${TMPDIR:-/tmp}/xm-corpus.XXXXXX")
# apt's download user must be able to write the packages into the folder.
chmod 755 "$work"
partial=""
trap 'rm -rf -- "$work"; [ -z "$partial" ] || rm -f -- "$partial"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

sha() { sha256sum -- "$1" | cut -c1-64; }

# install NAME FILE SHA: checks FILE's checksum and puts it into DIR as NAME.
install_song() {
  local name=$1 file=$2 want=$3
  local got
  got=$(sha "$file")
  [ "$got" = "$want" ] || fail "$name: SHA-256 is $got, SOURCES says $want; refused"
  partial="$dir/.$name.part"
  cp -- "$file" "$partial" 2>/dev/null || fail "cannot write $dir/$name"
  mv -f -- "$partial" "$dir/$name" || fail "cannot write $dir/$name"
  partial=""
}

# unpack PACKAGE VERSION: downloads and unpacks one package into the work
# folder once, trying the version SOURCES names and then the archive's own;
# the checksums decide whether its songs are the same.
declare -A unpacked=()
unpack() {
  local pkg=$1 version=$2
  [ -n "${unpacked[$pkg]:-}" ] && return 0
  mkdir -p "$work/$pkg"
  if ! (cd "$work/$pkg" && apt-get download -qq "$pkg=$version" >"$work/$pkg.log" 2>&1) &&
     ! (cd "$work/$pkg" && apt-get download -qq "$pkg" >"$work/$pkg.log" 2>&1); then
    fail "apt-get download $pkg failed (are the package lists up to date? apt-get update): $(grep -m1 -E '^E:' "$work/$pkg.log" || tail -n1 "$work/$pkg.log")"
  fi
  local deb
  deb=$(ls "$work/$pkg"/*.deb 2>/dev/null | head -n1)
  [ -n "$deb" ] || fail "apt-get download $pkg gave no package"
  dpkg -x "$deb" "$work/$pkg/root" || fail "cannot unpack $deb"
  unpacked[$pkg]=1
}

count=0 fetched=0
while read -r name where pkg version licence want path; do
  case "$name" in ''|'#'*) continue ;; esac
  [ -n "$path" ] || fail "SOURCES: incomplete line for $name"
  count=$((count + 1))
  if [ -f "$dir/$name" ] && [ "$(sha "$dir/$name")" = "$want" ]; then
    continue
  fi
  if [ "$where" = repo ]; then
    install_song "$name" "$root/testkit/corpus/xm/$name" "$want"
  else
    unpack "$pkg" "$version"
    [ -f "$work/$pkg/root$path" ] || fail "$pkg has no $path"
    install_song "$name" "$work/$pkg/root$path" "$want"
    fetched=$((fetched + 1))
  fi
done <"$sources"

echo "fetch-xm-corpus: $count songs in $dir ($fetched fetched from Debian)"
