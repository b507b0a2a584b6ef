#!/usr/bin/env bash
# The end of a wizard installation: Finish with RunProgCheck ticked starts the
# installed program (in the installation folder, without Task.ProgParameter),
# unticked it does not; with Task.Reboot the restart question comes after the
# setup folder is gone and the program is never started; a close request on
# the finished page leaves the flags as they stand.
#
# The installed program is write_probe.exe (as a GUI program), which notes
# how it was started in $QV_PROBE_FILE.
source "$(dirname "$0")/wizard_common.sh"

GUID='{0E2E5111-1002-4C1A-9E00-51E2E0001002}'
NAME='QV Wizard Finish'
note_shell_folders
forget_setup_folders "$GUID"

dir=$(copy_example finish)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" Settings ProgExe 'Demo.exe'
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" StartMenue Help '<delete>'
ini_set "$ini" Task Desktop 0
ini_set "$ini" Task StartProg 1
ini_set "$ini" Task ProgParameter '-not-passed'
ini_set "$ini" UserTask Number 0
gui_copy "$TEST_PROGRAMS/write_probe.exe" "$dir/program/Demo.exe"

I="C:\\Program Files\\$NAME\\"
inst=$(host_path "$I")
on_exit "rm -rf '$inst' '$(host_path "$PROGRAMS_MENU\\$NAME\\")'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

# finish_case EXE RUN_PROG_SHOWN RUN_PROG_TICKED [STEP...]: a fresh
# installation up to the finished page, checking RunProgCheck, then the steps.
finish_case() {
  local exe=$1 shown=$2 ticked=$3
  shift 3
  rm -rf "$inst" "$WORK/probe.txt"
  WINEDEBUG=fixme+setupapi wizard "$dir/$exe" "${TO_INSTALL_PAGE[@]}" "${INSTALL_STEPS[@]}" \
    "shown:$RUN_PROG:$shown" "checked:$RUN_PROG:$ticked" "$@"
  [ -f "$inst/Demo.exe" ] || fail "not installed"
  expect_no_setup_folder "$GUID"
}
probe_waits() {
  # The program is started, not waited for: give it a moment to write.
  local n
  for n in $(seq 50); do
    [ -f "$WORK/probe.txt" ] && return 0
    sleep 0.1
  done
  return 1
}

build_installer "$dir" QvWizardFinish.exe

note "Finish with RunProgCheck ticked (Task.StartProg): the program starts"
finish_case QvWizardFinish.exe 1 1 "click:$FINISH"
probe_waits || fail "the installed program was not started"
mapfile -t probe < <(tr -d '\r' <"$WORK/probe.txt")
[[ ${probe[0]} == *'Demo.exe"' ]] || fail "the program's command line (no parameters expected): ${probe[0]}"
expect_eq "${probe[3]}" "$I" "InstallDir seen by the installed program"
expect_eq "$(restart_prompts "$WORK/wizard.err")" 0 "restart prompts"

note "Finish with RunProgCheck unticked: no program start"
finish_case QvWizardFinish.exe 1 1 "check:$RUN_PROG:0" "click:$FINISH"
probe_waits && fail "the installed program was started"

note "a close request on the finished page: the start-program flag stands"
finish_case QvWizardFinish.exe 1 1 "check:$RUN_PROG:0" close:1
probe_waits || fail "the installed program was not started after the close request"

note "Task.Reboot: the restart question instead of the program start"
ini_set "$ini" Task Reboot 1
build_installer "$dir" QvWizardReboot.exe
finish_case QvWizardReboot.exe 1 0 "check:$RUN_PROG:1" "click:$FINISH"
expect_eq "$(restart_prompts "$WORK/wizard.err")" 1 "restart prompts"
probe_waits && fail "the installed program was started before a restart"

note "a program that is not an .exe: no RunProgCheck and no start"
ini_set "$ini" Task Reboot 0
ini_set "$ini" Settings ProgExe 'readme.txt'
build_installer "$dir" QvWizardDocument.exe
finish_case QvWizardDocument.exe 0 0 "click:$FINISH"
probe_waits && fail "something was started"
echo "PASS"
