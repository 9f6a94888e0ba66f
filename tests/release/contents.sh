#!/usr/bin/env bash
# What the release archives hold: the zip exactly the Windows program and the
# text file, the tarball the Linux program and the same text file in one
# folder, with fixed owners and dates; the text is plain ASCII, 80 columns.
# Usage: contents.sh DIST
set -euo pipefail
dist=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

zip=$dist/talus-mire-windows-x64.zip
tarball=$dist/talus-mire-linux-x86_64.tar.gz
[ "$(unzip -Z1 "$zip" | tr '\n' ' ')" = "talus-mire.exe talus-mire.nfo " ] ||
  fail "the zip holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
listing=$(tar -tvzf "$tarball" --numeric-owner)
[ "$(awk '{print $6}' <<<"$listing" | tr '\n' ' ')" = \
  "talus-mire-linux-x86_64/ talus-mire-linux-x86_64/talus-mire talus-mire-linux-x86_64/talus-mire.nfo " ] ||
  fail "the tarball holds $(awk '{print $6}' <<<"$listing" | tr '\n' ' ')"
awk '$2 != "0/0" { exit 1 }' <<<"$listing" || fail "tarball members are not owned by 0/0"
[ "$(awk '{print $4}' <<<"$listing" | sort -u | wc -l)" -eq 1 ] || fail "tarball members have different dates"
grep -q '^-rwxr-xr-x .*/talus-mire$' <<<"$listing" || fail "the Linux program is not executable in the tarball"

unzip -q "$zip" -d "$tmp/win"
tar -xzf "$tarball" -C "$tmp"
cmp "$tmp/win/talus-mire.nfo" "$tmp/talus-mire-linux-x86_64/talus-mire.nfo" || fail "the two text files differ"
nfo=$tmp/win/talus-mire.nfo
LC_ALL=C grep -n '[^ -~]' "$nfo" && fail "the text file holds characters outside printable ASCII"
awk 'length($0) > 80 { print FILENAME ":" NR ": " length($0) " columns"; bad = 1 } END { exit bad }' "$nfo" ||
  fail "the text file is wider than 80 columns"
for needed in talus.mire LUMIGRAF ZIRN PRAEL Escape "2 to 6" 2:23 1440x1080 libsdl2-2.0-0 DirectSound; do
  grep -qiF -- "$needed" "$nfo" || fail "the text file does not mention $needed"
done
grep -q '@[A-Z]*@' "$nfo" && fail "the text file has a placeholder left"
# Stripped: no symbol table, no debug information.
readelf -S "$tmp/talus-mire-linux-x86_64/talus-mire" | grep -q -e '\.symtab' -e '\.debug' &&
  fail "the Linux program is not stripped"
x86_64-w64-mingw32-objdump -h "$tmp/win/talus-mire.exe" | grep -q '\.debug' && fail "the Windows program is not stripped"
echo "zip: talus-mire.exe talus-mire.nfo; tarball: $(awk '{print $6}' <<<"$listing" | tr '\n' ' ')"
