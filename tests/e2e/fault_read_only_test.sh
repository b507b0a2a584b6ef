#!/usr/bin/env bash
# Targets that cannot be written in a silent installation:
#   - a read-only program file left by an earlier installation keeps its
#     contents and its read-only mark;
#   - a file that stands where the installation needs a folder (docs) keeps
#     the folder from being made: the program file inside it and the user
#     task's copy into it cannot be written.
# The rest of the installation is done, and the exit code is 3 (files not
# written). The silent installation shows no message of its own.
source "$(dirname "$0")/silent_common.sh"
note "start"

GUID='{0E2E5111-F002-4C1A-9E00-51E2E000F002}'
I='C:\QvFaultReadOnly\'
inst=$(host_path "$I")

dir=$(example_at readonly "$GUID" "$I")
ini=$dir/setup/setup.ini
ini_set "$ini" StartMenue ProgLink '<delete>'
add_probe_program "$dir"
build_installer "$dir" QvFaultReadOnly.exe
on_exit "chmod -R u+w '$inst'; rm -rf '$inst'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

# install CASE: a silent installation; its exit code must be 3.
install() {
  local code=0
  rm -f "$WORK/probe.txt"
  run_installer "$dir/QvFaultReadOnly.exe" /Q || code=$?
  expect_eq "$code" 3 "$1: exit code (files not written)"
  [ -f "$WORK/probe.txt" ] || fail "$1: the after-setup program did not run"
  [ -f "$inst/uninstall.dat" ] || fail "$1: uninstall.dat was not written"
}

# is_read_only WINDOWS-PATH: the file carries the read-only mark.
is_read_only() { wine_text cmd /c attrib "$1" | grep -q '^[A-Z ]*R[A-Z ]* [A-Za-z]:'; }

note "a read-only program file"
mkdir -p "$inst"
printf 'earlier version\r\n' >"$inst/readme.txt"
wine64 cmd /c attrib +r "${I}readme.txt" >/dev/null 2>&1
is_read_only "${I}readme.txt" || fail "the file is not marked read-only"
# Wine keeps the mark as missing write permissions, which do not stop root,
# the user these tests run as; the file is also made immutable, so that no
# user can write it, as Windows treats a read-only file.
chattr +i "$inst/readme.txt" || { echo "SKIP: chattr +i is not possible here"; exit 0; }
on_exit "chattr -i '$inst/readme.txt'"
install read-only
chattr -i "$inst/readme.txt"
expect_eq "$(tr -d '\r' <"$inst/readme.txt")" "earlier version" "the read-only file's contents"
is_read_only "${I}readme.txt" || fail "the file lost its read-only mark"
cmp "$dir/program/docs/manual.txt" "$inst/docs/manual.txt" || fail "docs\\manual.txt was not installed"
cmp "$dir/setup/readme.txt" "$inst/docs/setup-readme.txt" || fail "the user task's copy is missing"

note "a file where the folder docs belongs"
wine64 cmd /c attrib -r "${I}readme.txt" >/dev/null 2>&1
rm -rf "$inst"
mkdir -p "$inst"
printf 'not a folder\r\n' >"$inst/docs"
install blocked-folder
expect_eq "$(tr -d '\r' <"$inst/docs")" "not a folder" "the file in the folder's way"
cmp "$dir/program/readme.txt" "$inst/readme.txt" || fail "readme.txt was not installed"
[ -f "$inst/settings.ini" ] || fail "settings.ini was not installed"

echo "PASS"
