#!/usr/bin/env bash
# Checks the shipped installer: a 32-bit GUI program, large-address aware,
# that imports only libraries the system always takes from its own folder,
# and prints its size. Given the 32-bit smoke set's summary file
# (tests/i386/smoke.sh writes build/win32/i386-smoke.txt), also that this very
# program, the Uninstall.exe beside it and the checked-out commit were the
# ones executed in the i386 guest, with no case failed.
set -euo pipefail
exe=${1:?usage: check-installer.sh Install.exe [SMOKE-SUMMARY]}
summary=${2:-}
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
if [ -n "$summary" ]; then
  line=$(cat "$summary" 2>/dev/null || true)
  sha() { sha256sum "$1" | cut -d' ' -f1; }
  commit=$(git -C "$(dirname "$0")" describe --always --dirty --abbrev=40)
  expected="Install.exe sha256 $(sha "$exe"); Uninstall.exe sha256 $(sha "$(dirname "$exe")/Uninstall.exe"); commit $commit"
  if [[ $line != "i386 smoke: "*" passed, 0 failed; $expected" ]] || [[ $line == "i386 smoke: 0 passed,"* ]]; then
    echo "check-installer: the 32-bit smoke set did not pass on this program and commit" >&2
    echo "  summary:  ${line:-<none in $summary>}" >&2
    echo "  expected: i386 smoke: N passed, 0 failed; $expected" >&2
    exit 1
  fi
  echo "Install.exe (win32): executed in the i386 guest ($line)"
fi
