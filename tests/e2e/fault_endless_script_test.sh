#!/usr/bin/env bash
# A setup script that never ends, in a silent installation and in the wizard.
# The installer ends it after its 20-second timeout, whatever the Script
# Control makes of its own timeout (Wine's ignores it): what the script did
# before its loop stays done, the installation goes on with its later steps
# (the after-setup program, the removal of the setup folder, the finished
# page), nothing of the script keeps running, and the exit code is 0 (the
# script's own fate is not the installation's result).
source "$(dirname "$0")/wizard_common.sh"
note "start"

GUID='{0E2E5111-F004-4C1A-9E00-51E2E000F004}'
I='C:\QvFaultScript\'
inst=$(host_path "$I")
note_shell_folders
forget_setup_folders "$GUID"

dir=$(example_at script "$GUID" "$I")
ini=$dir/setup/setup.ini
ini_set "$ini" Task ScriptFile loop.vbs
ini_set "$ini" StartMenue DefaultDir 'QV Fault Script'
ini_set "$ini" StartMenue ProgLink '<delete>'
printf '%s\r\n' 'Set fso = CreateObject("Scripting.FileSystemObject")' \
  'Set f = fso.CreateTextFile(qvProgDir & "script-ran.txt", True)' \
  'f.Write "before the loop"' 'f.Close' 'Do While True' 'Loop' >"$dir/setup/loop.vbs"
add_probe_program "$dir"
build_installer "$dir" QvFaultScript.exe
on_exit "rm -rf '$inst' '$(host_path "$PROGRAMS_MENU\\QV Fault Script")'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

# expect_script_ended_and_installation_done WHAT
expect_script_ended_and_installation_done() {
  expect_eq "$(cat "$inst/script-ran.txt" 2>/dev/null)" "before the loop" "$1: what the script did before its loop"
  [ -f "$WORK/probe.txt" ] || fail "$1: the after-setup program did not run after the script"
  expect_no_setup_folder "$GUID"
  # Processes that have ended but were not yet collected (state Z) do not count.
  local left
  left=$(ps -eo pid=,stat=,args= | awk '$2 !~ /^Z/ && /QvFaultScript/ && !/awk/')
  [ -z "$left" ] || fail "$1: a process of the installer still runs: $left"
}

note "silent installation"
code=0
run_installer "$dir/QvFaultScript.exe" /Q || code=$?
expect_eq "$code" 0 "silent installation: exit code"
expect_script_ended_and_installation_done silent

note "the wizard"
rm -rf "$inst" "$WORK/probe.txt"
# The Install command takes the script's 20 seconds before the finished page.
wizard "$dir/QvFaultScript.exe" "${TO_INSTALL_PAGE[@]}" "click:$INSTALL" sleep:20000 "shown:$FINISH:1" \
  "print:$STATUS" "click:$FINISH"
expect_eq "$(printed "$STATUS")" "Installation completed" "the wizard's last page"
expect_script_ended_and_installation_done wizard

echo "PASS"
