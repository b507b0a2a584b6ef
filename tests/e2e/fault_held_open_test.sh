#!/usr/bin/env bash
# A program file that another program holds open without sharing, in a silent
# installation and in the wizard. The file keeps the other program's contents
# (nothing half-written is left as if installed), every other file and step of
# the installation is done, and the installer says so: the silent run with
# exit code 3 and no message of its own, the wizard with the copy error once,
# before a last page that does not claim completion, and exit code 3 too.
# The wizard asks about the held file first (the files-in-use window).
source "$(dirname "$0")/wizard_common.sh"
note "start"

GUID='{0E2E5111-F001-4C1A-9E00-51E2E000F001}'
I='C:\QvFaultHeld\'
inst=$(host_path "$I")
note_shell_folders
forget_setup_folders "$GUID"

dir=$(example_at held "$GUID" "$I")
ini=$dir/setup/setup.ini
ini_set "$ini" StartMenue DefaultDir 'QV Fault Held'
ini_set "$ini" StartMenue ProgLink '<delete>'
add_probe_program "$dir"
build_installer "$dir" QvFaultHeld.exe
on_exit "rm -rf '$inst' '$(host_path "$PROGRAMS_MENU\\QV Fault Held")'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

# hold_installed FILE: another program opens the installed FILE without
# sharing.
hold_installed() {
  mkdir -p "$inst"
  printf 'the running program\r\n' >"$inst/$1"
  hold "$I$1"
}
on_exit release

# expect_rest_installed: every other program file and step made it.
expect_rest_installed() {
  cmp "$dir/program/docs/manual.txt" "$inst/docs/manual.txt" || fail "docs\\manual.txt was not installed"
  [ -f "$inst/settings.ini" ] || fail "settings.ini was not installed"
  cmp "$dir/setup/readme.txt" "$inst/docs/setup-readme.txt" || fail "the user task's copy is missing"
  [ -f "$inst/uninstall.dat" ] || fail "uninstall.dat was not written"
  [ -f "$WORK/probe.txt" ] || fail "the after-setup program did not run"
}

note "silent installation with readme.txt held open"
hold_installed readme.txt
code=0
run_installer "$dir/QvFaultHeld.exe" /Q || code=$?
release
expect_eq "$code" 3 "exit code of the silent installation (files not written)"
expect_eq "$(tr -d '\r' <"$inst/readme.txt")" "the running program" "the held file's contents"
expect_rest_installed
expect_no_setup_folder "$GUID"

note "the wizard with readme.txt held open"
rm -rf "$inst" "$WORK/probe.txt"
hold_installed readme.txt
wine64 "$TEST_PROGRAMS/answer_message_box.exe" "Error - Copy File" 1 120000 >"$WORK/answer1.log" 2>&1 &
answerer=$!
# The files-in-use window names the file (the system names no program here,
# so Close them is off); Continue goes on with the installation.
WIZARD_EXIT=3 wizard "$dir/QvFaultHeld.exe" "${TO_INSTALL_PAGE[@]}" "click:$INSTALL" window:7 "enabled:84:0" \
  "items:82:${I}readme.txt" "click:85" "${INSTALL_STEPS[@]:1}" "print:$STATUS" "printitems:$STEPS" "click:$FINISH"
wait "$answerer" || fail "the wizard showed no copy error"
expect_eq "$(tr -d '\r' <"$WORK/answer1.log")" "Copying file(s) failed." "the copy error's text"
release
status=$(printed "$STATUS")
[ "$status" != "Installation completed" ] || fail "the last page claims completion"
expect_eq "$status" "Copying file(s) failed." "the last page's status line"
printed "$STEPS" | grep -q -- '-->   \*\*\* Copying file(s) failed. \*\*\*' ||
  fail "the program-files line of the step list: $(printed "$STEPS")"
expect_eq "$(tr -d '\r' <"$inst/readme.txt")" "the running program" "the held file's contents after the wizard"
expect_rest_installed

echo "PASS"
