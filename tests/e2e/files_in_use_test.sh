#!/usr/bin/env bash
# A second installation while a program of the first one runs from the
# installation folder (helper.exe, held as a running program's file):
# - /Q /CLOSEAPPLICATIONS ends it and writes the file;
# - /Q alone names the program and its file in the log and leaves it running
#   (the file, a running program's, is renamed aside and written anew);
# - the wizard shows the files-in-use window (7) with the program; Retry
#   shows it again while the program runs, Close them ends the program and
#   the installation completes.
# helper.exe has no window to close, so each close takes the ten seconds'
# grace before the program is ended.
source "$(dirname "$0")/wizard_common.sh"
note "start"

GUID='{0E2E5111-F002-4C1A-9E00-51E2E000F002}'
I='C:\QvFilesInUse\'
inst=$(host_path "$I")
note_shell_folders
forget_setup_folders "$GUID"
dir=$(example_at in-use "$GUID" "$I")
gui_copy "$TEST_PROGRAMS/run_until_stopped.exe" "$dir/program/helper.exe"
# Without the copy task, whose replace question would come between.
ini_set "$dir/setup/setup.ini" UserTask Number 2
build_installer "$dir" QvFilesInUse.exe
on_exit "rm -rf '$inst'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]
[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]'"
run_installer "$dir/QvFilesInUse.exe" /Q || fail "the first installation exited with $?"
[ -f "$inst/helper.exe" ] || fail "helper.exe was not installed"

HELPER=
start_helper() {
  (cd "$inst" && wine64 "${I}helper.exe") &
  HELPER=$!
  local i
  for i in $(seq 50); do
    pgrep -f 'QvFilesInUse.helper\.exe' >/dev/null && { sleep 1; return 0; }
    sleep 0.2
  done
  fail "helper.exe did not start"
}
stop_helper() {
  kill "$HELPER" 2>/dev/null || true
  wait "$HELPER" 2>/dev/null || true
}
on_exit stop_helper
helper_running() { kill -0 "$HELPER" 2>/dev/null; }
LOG=$(win_path "$WORK/install.log")

note "/Q /CLOSEAPPLICATIONS: helper.exe is ended and written"
start_helper
code=0
run_installer "$dir/QvFilesInUse.exe" /Q /CLOSEAPPLICATIONS "/LOG=$LOG" || code=$?
expect_eq "$code" 0 "exit code with /CLOSEAPPLICATIONS"
helper_running && fail "helper.exe still runs after /CLOSEAPPLICATIONS"
grep -a -F "files in use: closing the programs" "$WORK/install.log" >/dev/null || fail "no closing in the log"
grep -a -F "file written: ${I}helper.exe" "$WORK/install.log" >/dev/null || fail "helper.exe was not written"
stop_helper

note "/Q with helper.exe running: named in the log, left running"
start_helper
code=0
rm -f "$WORK/install.log"
run_installer "$dir/QvFilesInUse.exe" /Q "/LOG=$LOG" || code=$?
expect_eq "$code" 0 "exit code with helper.exe renamed aside"
grep -a -F "file in use: ${I}helper.exe" "$WORK/install.log" >/dev/null || fail "the held file is not in the log"
grep -a -i "held by: helper.exe (process" "$WORK/install.log" >/dev/null || fail "the program is not named in the log"
helper_running || fail "helper.exe was closed without /CLOSEAPPLICATIONS"
grep -a -F "file written: ${I}helper.exe" "$WORK/install.log" >/dev/null || fail "helper.exe was not written"
stop_helper

note "the wizard: Retry, then Close them"
start_helper
wizard "$dir/QvFilesInUse.exe" "${TO_INSTALL_PAGE[@]}" "click:$INSTALL" window:7 "enabled:84:1" \
  "printitems:82" "click:83" window:7 "click:84" sleep:12000 "shown:$FINISH:1" "click:$FINISH"
printed 82 | grep -qi "^helper.exe (process [0-9]*)|${I//\\/\\\\}helper.exe$" || fail "the window's list: $(printed 82)"
helper_running && fail "helper.exe still runs after Close them"
echo "PASS"
