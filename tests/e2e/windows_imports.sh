#!/usr/bin/env bash
# The Windows program is a PE32+ executable that imports system DLLs only.
set -euo pipefail
exe=$1
[ -f "$exe" ] || { echo "FAIL: $exe was not built" >&2; exit 1; }
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q 'file format pei-x86-64' <<<"$headers" || { echo "FAIL: not a PE32+ x86-64 executable" >&2; exit 1; }
grep -q 'Magic[[:space:]]*020b' <<<"$headers" || { echo "FAIL: optional header is not PE32+" >&2; exit 1; }
dlls=$(grep 'DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort -u)
allowed="ADVAPI32.DLL GDI32.DLL GLU32.DLL KERNEL32.DLL MSVCRT.DLL OPENGL32.DLL USER32.DLL WINMM.DLL"
for dll in $dlls; do
  case " $allowed " in
    *" $dll "*) ;;
    *) echo "FAIL: imports $dll, which is not a system DLL" >&2; exit 1 ;;
  esac
done
echo "imports:" $dlls
