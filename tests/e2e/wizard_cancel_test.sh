#!/usr/bin/env bash
# Leaving the wizard without installing: Cancel on each of the five pages
# installs nothing and ends with exit code 6, runs no after-setup program, asks no restart question and
# removes the setup folder. A close request (Alt+F4) removes the setup folder
# at once and leaves the flags as they stand: the after-setup program has gone
# with the folder, and Task.Reboot still asks its question.
source "$(dirname "$0")/wizard_common.sh"

GUID='{0E2E5111-1003-4C1A-9E00-51E2E0001003}'
NAME='QV Wizard Cancel'
note_shell_folders
forget_setup_folders "$GUID"

dir=$(copy_example cancel)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" Task Reboot 1
add_probe_program "$dir"
build_installer "$dir" QvWizardCancel.exe

I="C:\\Program Files\\$NAME\\"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$PROGRAMS_MENU\\$NAME\\")'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

# Steps that reach each page.
to_page=(
  ""
  "window:1 page:1"
  "window:1 page:1 click:$NEXT page:2"
  "window:1 page:1 click:$NEXT page:2 click:$ACCEPT_YES click:$NEXT page:3"
  "window:1 page:1 click:$NEXT page:2 click:$ACCEPT_YES click:$NEXT page:3 click:$NEXT page:4"
  "${TO_INSTALL_PAGE[*]}"
)

# expect_nothing_happened LOG: no installation, no after-setup program, no
# restart question, no setup folder.
expect_nothing_happened() {
  [ ! -e "$(host_path "$I")" ] || fail "something was installed"
  reg_key_exists "HKCU\\Software\\Quorvel\\$GUID" && fail "a previous-installation key was written"
  [ ! -f "$WORK/probe.txt" ] || fail "the after-setup program ran"
  expect_eq "$(restart_prompts "$1")" 0 "restart prompts"
  expect_no_setup_folder "$GUID"
}

for page in 1 2 3 4 5; do
  note "Cancel on page $page"
  rm -f "$WORK/probe.txt"
  # shellcheck disable=SC2086
  WIZARD_EXIT=6 WINEDEBUG=fixme+setupapi wizard "$dir/QvWizardCancel.exe" ${to_page[$page]} "click:$CANCEL"
  expect_nothing_happened "$WORK/wizard.err"
done

note "Install with a folder that is no full path: a message, nothing installed, Cancel still works"
rm -f "$WORK/probe.txt"
wine64 "$TEST_PROGRAMS/answer_message_box.exe" "Installation Directory" 1 90000 >"$WORK/answer.log" 2>&1 &
answerer=$!
on_exit "kill $answerer 2>/dev/null"
# A folder macro in the wrong case stays in the folder, which would then count
# from the installer's current folder.
# shellcheck disable=SC2086
WIZARD_EXIT=6 WINEDEBUG=fixme+setupapi wizard "$dir/QvWizardCancel.exe" ${to_page[3]} \
  "type:$PROG_DIR:%programfiles%$NAME" "click:$NEXT" page:4 "click:$NEXT" page:5 "click:$INSTALL" sleep:2000 \
  "shown:$INSTALL:1" "click:$CANCEL"
wait "$answerer" || fail "no message about the folder appeared"
expect_eq "$(tr -d '\r' <"$WORK/answer.log")" \
  'Please enter a full path for the installation directory, with its drive (C:\...) or server (\\server\share\...).' \
  "the folder message"
expect_nothing_happened "$WORK/wizard.err"
[ ! -e "$dir/%programfiles%$NAME" ] || fail "installed into the installer's own folder"

note "a close request on page 3"
rm -f "$WORK/probe.txt"
# shellcheck disable=SC2086
WIZARD_EXIT=6 WINEDEBUG=fixme+setupapi wizard "$dir/QvWizardCancel.exe" ${to_page[3]} close:1
[ ! -e "$(host_path "$I")" ] || fail "something was installed"
[ ! -f "$WORK/probe.txt" ] || fail "the after-setup program ran from a removed setup folder"
expect_no_setup_folder "$GUID"
# The reboot flag stands after a close request.
expect_eq "$(restart_prompts "$WORK/wizard.err")" 1 "restart prompts after a close request"

echo "PASS"
