#!/usr/bin/env bash
# Task.Reboot: after a silent installation the system's restart question
# comes (and only then), after the setup folder is gone. The test answers it
# with No: the test machine must never restart.
#
# answer_no.exe watches the installer and presses No on its message box; it
# never presses anything else. Wine's setup library does not show the
# question: it notes the call (with its arguments) on its "fixme" debug
# channel and returns, so the test reads that note; on Windows the box itself
# is answered.
source "$(dirname "$0")/silent_common.sh"

GUID='{0E2E5111-0008-4C1A-9E00-51E2E0000008}'
dir=$(copy_example reboot)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV Reboot'
ini_set "$ini" StartMenue ProgLink ''
ini_set "$ini" Task StartMenu 0
ini_set "$ini" Task Desktop 0
ini_set "$ini" UserTask Number 0
add_probe_program "$dir"
build_installer "$dir" QvReboot.exe

I='C:\Program Files\QV Reboot\'
on_exit "rm -rf '$(host_path "$I")'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

# install_watched LOG CODE: runs the installer with answer_no.exe watching
# it, expecting the exit code CODE (as the shell sees it); LOG gets the setup
# library's notes, $WORK/box.txt what the box showed.
install_watched() {
  rm -f "$WORK/box.txt"
  wine64 "$TEST_PROGRAMS/answer_no.exe" QvReboot.exe 120000 "$(win_path "$WORK/box.txt")" &
  local watcher=$!
  local status=0
  WINEDEBUG=fixme+setupapi run_installer "$dir/QvReboot.exe" /Q 2>"$1" || status=$?
  # A restart owed ends with 3010, which the shell sees as its low byte.
  expect_eq "$status" "$2" "the exit code of Install.exe /Q"
  local answered=0
  wait "$watcher" || answered=$?
  [ -f "$(host_path "${I}uninstall.dat")" ] || fail "not installed"
  return $answered
}
prompt_notes() { grep -c 'fixme:setupapi:SetupPromptReboot' "$1" || true; }

note "without Task.Reboot: no question"
answered=0
install_watched "$WORK/plain.log" 0 || answered=$?
expect_eq "$answered" 1 "answer_no's result (1: no message box came)"
expect_eq "$(prompt_notes "$WORK/plain.log")" 0 "restart prompts without Task.Reboot"

note "with Task.Reboot: the question, answered No"
ini_set "$ini" Task Reboot 1
build_installer "$dir" QvReboot.exe
answered=0
install_watched "$WORK/reboot.log" $((3010 & 255)) || answered=$?
case $answered in
  0) note "answered: $(tr '\n' ' ' <"$WORK/box.txt")" ;;
  1) # Wine's setup library: the call is noted with no file queue, no owner
     # window and scan-only off.
     expect_eq "$(grep 'fixme:setupapi:SetupPromptReboot' "$WORK/reboot.log" | sed 's/^[0-9a-f]*://')" \
       "fixme:setupapi:SetupPromptReboot 0000000000000000, 0000000000000000, 0: stub" "the restart prompt's call" ;;
  *) fail "answer_no.exe ended with $answered (a box without a No button?)" ;;
esac
setup_folder=$(sed -n 2p "$WORK/probe.txt" | tr -d '\r')
[ ! -e "$(host_path "$setup_folder")" ] || fail "the setup folder is still there"
echo "PASS"
