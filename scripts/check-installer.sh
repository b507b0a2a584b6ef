#!/usr/bin/env bash
# Checks the shipped installer: a 32-bit GUI program that imports only
# libraries the system always takes from its own folder, and prints its size.
set -euo pipefail
exe=${1:?usage: check-installer.sh Install.exe}
desc=$(file -b "$exe")
case $desc in
  *"PE32 executable (GUI) Intel 80386"*) ;;
  *) echo "check-installer: $exe is not a PE32 GUI program for Intel 80386: $desc" >&2; exit 1 ;;
esac
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comctl32.dll comdlg32.dll msvcrt.dll "
bad=0
while read -r dll; do
  lower=$(echo "$dll" | tr 'A-Z' 'a-z')
  case $allowed in *" $lower "*) ;; *) echo "check-installer: imports $dll, which is not a known system library" >&2; bad=1 ;; esac
done < <(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')
[ $bad -eq 0 ] || exit 1
echo "Install.exe (win32): $(stat -c %s "$exe") bytes, imports: $(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {printf "%s ", $3}')"
