#!/usr/bin/env bash
# A whole installation of the demo package through the wizard: every page in
# turn (licence and readme present), the licence to accept, the settings page
# as the package presets it, Install with its step list, Finish. Then what the
# installation left: files, links, the previous-installation key, and no
# setup folder.
source "$(dirname "$0")/wizard_common.sh"

GUID='{0E2E5111-1001-4C1A-9E00-51E2E0001001}'
NAME='QV Wizard Full'
note_shell_folders
forget_setup_folders "$GUID"

dir=$(copy_example full)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$NAME|InstallDir|%InstallDir%"
build_installer "$dir" QvWizardFull.exe

# %ProgramFiles% ends with "\": the name follows it directly, with no second one.
I="C:\\Program Files\\$NAME\\"
S="$PROGRAMS_MENU\\$NAME\\"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$S")'"
on_exit "rm -f '$(host_path "$DESKTOP\\$NAME.lnk")'"
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]
[-HKEY_CURRENT_USER\\Software\\$NAME]'"

note "the wizard from the welcome page to Finish"
wizard "$dir/QvWizardFull.exe" \
  window:1 page:1 "print:$NEXT" "enabled:$NEXT:1" \
  "click:$NEXT" page:2 "checked:$ACCEPT_NO:1" "enabled:$NEXT:0" \
  "click:$ACCEPT_YES" "enabled:$NEXT:1" "click:$ACCEPT_NO" "enabled:$NEXT:0" \
  "click:$BACK" page:1 "enabled:$NEXT:1" "click:$NEXT" page:2 "enabled:$NEXT:0" \
  "click:$ACCEPT_YES" "click:$NEXT" page:3 \
  "text:$PROG_DIR:${I%\\}" "text:$MENU_DIR:$NAME\\" "checked:$DESKTOP_ICON:1" "checked:$NO_START_MENU:0" \
  "shown:$DESKTOP_ICON:0" "shown:$MENU_DIR:1" "text:$HOMEPAGE:https://example.org/quorvel-demo" \
  "click:$NEXT" page:4 "click:$BACK" page:3 "click:$NEXT" page:4 "click:$NEXT" page:5 \
  "text:$STATUS:Required disk space: 1 KB" "print:1" \
  "${INSTALL_STEPS[@]}" "text:$STATUS:Installation completed" "shown:$RUN_PROG:0" "printitems:$STEPS" \
  "click:$FINISH"

expect_eq "$(printed $NEXT)" "Next >" "NextButton's text"
note "the step list"
mapfile -t steps < <(printed $STEPS | tr '|' '\n')
expect_eq "${#steps[@]}" 8 "step list lines"
expect_eq "${steps[0]}" "Quorvel Demo  -  Version 1.0" "title line"
[[ ${steps[1]} == $'\xa9 The Quorvel authors' || ${steps[1]} == $'\xc2\xa9 The Quorvel authors' ]] ||
  fail "author line: ${steps[1]}"
expect_eq "${steps[2]}" "" "line 2"
expect_eq "${steps[3]}" "Copy Program Files   -->   *** Completed ***" "extraction line"
expect_eq "${steps[4]}" "" "line 4"
# The desktop option is hidden for a program that is not an ".exe", but it
# keeps its tick from Task.Desktop, and the link is made.
expect_eq "${steps[5]}" "Create Desktop Icon" "desktop line"
expect_eq "${steps[6]}" "Create Startmenu Shortcuts" "start-menu line"
expect_eq "${steps[7]}" "Create additional Links" "user-task line"

note "what the installation left"
inst=$(host_path "$I")
for f in readme.txt docs/manual.txt; do
  cmp "$dir/program/$f" "$inst/$f" || fail "$f differs"
done
# The user task's entry names the start-menu folder that the wizard used.
expect_eq "$(ini_value "$inst/settings.ini" Paths StartMenu)" "$S" "settings.ini's start-menu entry"
[ -f "$inst/uninstall.dat" ] || fail "no uninstall.dat"
expect_eq "$(ini_value "$inst/uninstall.dat" Settings ProgDir)" "$I" "uninstall.dat ProgDir"
[ -f "$(host_path "$S$NAME.lnk")" ] || fail "no program link in the start menu"
[ -f "$(host_path "$DESKTOP\\$NAME.lnk")" ] || fail "no desktop link"
expect_eq "$(reg_values "HKCU\\Software\\Quorvel\\$GUID" | sort)" \
  "$(printf 'DesktopIcon=1\nDisplayVersion=1.0\nInstallDir=%s\nStartMenu=%s' "$I" "$NAME")" "previous-installation key"
expect_eq "$(reg_values "HKCU\\Software\\$NAME")" "InstallDir=$I" "the user task's registry value"
expect_no_setup_folder "$GUID"
echo "PASS"
