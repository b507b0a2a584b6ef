#!/usr/bin/env bash
# A second installation of the same package picks up the first one's choices:
# the first run types another installation folder and start-menu folder (each
# completed when its field loses the focus) and declines the desktop icon; the
# second run's settings page shows that folder, that start-menu folder and no
# desktop tick, although setup.ini names others.
source "$(dirname "$0")/wizard_common.sh"

GUID='{0E2E5111-1004-4C1A-9E00-51E2E0001004}'
NAME='QV Wizard Second'
note_shell_folders
forget_setup_folders "$GUID"

dir=$(copy_example second)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" Settings ProgExe 'Demo.exe'
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" Task Desktop 1
ini_set "$ini" UserTask Number 0
cp "$TEST_PROGRAMS/exit_with_code.exe" "$dir/program/Demo.exe"
build_installer "$dir" QvWizardSecond.exe

I='C:\QV Tools\QV Wizard Second\'
S="$PROGRAMS_MENU\\Tools\\$NAME\\"
on_exit "rm -rf '$(host_path 'C:\QV Tools\')' '$(host_path "$PROGRAMS_MENU\\Tools\\")'"
on_exit "rm -rf '$(host_path "C:\\Program Files\\$NAME\\")' '$(host_path "$PROGRAMS_MENU\\$NAME\\")'"
on_exit "rm -f '$(host_path "$DESKTOP\\$NAME.lnk")'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]'"

note "first installation: other folders, no desktop icon"
wizard "$dir/QvWizardSecond.exe" window:1 page:1 "click:$NEXT" page:2 "click:$ACCEPT_YES" "click:$NEXT" page:3 \
  "text:$MENU_DIR:$NAME\\" "checked:$DESKTOP_ICON:1" \
  "focus:$PROG_DIR" "type:$PROG_DIR:C:\\QV Tools" "focus:$MENU_DIR" "text:$PROG_DIR:${I%\\}" \
  "type:$MENU_DIR:Tools" "focus:$PROG_DIR" "text:$MENU_DIR:Tools\\$NAME" \
  "focus:$MENU_DIR" "type:$MENU_DIR:" "focus:$PROG_DIR" "text:$MENU_DIR:$NAME" \
  "type:$MENU_DIR:Tools\\$NAME\\" "focus:$MENU_DIR" "focus:$PROG_DIR" "text:$MENU_DIR:Tools\\$NAME\\" \
  "check:$DESKTOP_ICON:0" \
  "click:$NEXT" page:4 "click:$NEXT" page:5 "${INSTALL_STEPS[@]}" "click:$FINISH"

[ -f "$(host_path "${I}Demo.exe")" ] || fail "not installed in the typed folder"
[ -f "$(host_path "$S$NAME.lnk")" ] || fail "no program link in the typed start-menu folder"
[ ! -e "$(host_path "$DESKTOP\\$NAME.lnk")" ] || fail "a desktop link although declined"
expect_eq "$(reg_values "HKCU\\Software\\Quorvel\\$GUID" | sort)" \
  "$(printf 'DesktopIcon=0\nDisplayVersion=1.0\nInstallDir=%s\nStartMenu=%s' "$I" "Tools\\$NAME")" "previous-installation key"

note "second installation: the settings page shows the first one's choices"
wizard "$dir/QvWizardSecond.exe" window:1 page:1 "click:$NEXT" page:2 "click:$ACCEPT_YES" "click:$NEXT" page:3 \
  "text:$PROG_DIR:$I" "text:$MENU_DIR:Tools\\$NAME\\" "checked:$DESKTOP_ICON:0" \
  "click:$NEXT" page:4 "click:$NEXT" page:5 "${INSTALL_STEPS[@]}" "click:$FINISH"
[ ! -e "$(host_path "C:\\Program Files\\$NAME\\")" ] || fail "installed in setup.ini's folder"
[ ! -e "$(host_path "$DESKTOP\\$NAME.lnk")" ] || fail "a desktop link although declined before"
[ -f "$(host_path "$S$NAME.lnk")" ] || fail "the program link is gone"
expect_no_setup_folder "$GUID"
echo "PASS"
