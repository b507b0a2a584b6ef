#!/usr/bin/env bash
# check_imports.sh OBJDUMP PROGRAM
# The loader resolves static imports before the program's first instruction
# and looks for them beside the program first, unless the library is one that
# Windows always takes from the system folder. So Install.exe may import only
# such libraries statically; every other one is loaded at run time by its full
# path in the system folder. Fails when the import table names anything else.
set -euo pipefail
objdump=${1:?usage: check_imports.sh OBJDUMP PROGRAM}
program=${2:?usage: check_imports.sh OBJDUMP PROGRAM}
# Known system libraries (comctl32 comes through the manifest's side-by-side
# assembly, which also takes precedence over the program's folder).
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comctl32.dll comdlg32.dll msvcrt.dll "
imports=$("$objdump" -p "$program" | awk '/DLL Name:/ {print tolower($3)}')
if [ -z "$imports" ]; then
  echo "check_imports: no import table found in $program" >&2
  exit 1
fi
bad=0
for dll in $imports; do
  case $allowed in
    *" $dll "*) ;;
    *) echo "check_imports: $program imports $dll, which the loader may take from the program's folder" >&2; bad=1 ;;
  esac
done
echo "$(basename "$program") imports: $(echo $imports)"
exit $bad
