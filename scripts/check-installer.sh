#!/usr/bin/env bash
# Checks the shipped installer: a 32-bit GUI program, large-address aware,
# that imports only libraries the system always takes from its own folder,
# and prints its size.
set -euo pipefail
exe=${1:?usage: check-installer.sh Install.exe}
desc=$(file -b "$exe")
case $desc in
  *"PE32 executable (GUI) Intel 80386"*) ;;
  *) echo "check-installer: $exe is not a PE32 GUI program for Intel 80386: $desc" >&2; exit 1 ;;
esac
bash "$(dirname "$0")/check_imports.sh" i686-w64-mingw32-objdump "$exe"
# Large-address aware: a large solid group's window fits beside the rest.
headers=$(i686-w64-mingw32-objdump -p "$exe")
if ! grep -q "large address aware" <<<"$headers"; then
  echo "check-installer: $exe is not marked large-address aware" >&2
  exit 1
fi
echo "Install.exe (win32): $(stat -c %s "$exe") bytes"
