#!/usr/bin/env bash
# Where a silent installation goes: setup.ini's folders on a fresh machine; a
# previous installation of the same package (by its GUID) wins over them,
# with its desktop choice; the command line's /P and /S win over both.
source "$(dirname "$0")/silent_common.sh"
note_shell_folders

GUID='{0E2E5111-0002-4C1A-9E00-51E2E0000002}'
PREVIOUS_KEY="HKEY_CURRENT_USER\\SOFTWARE\\Quorvel\\$GUID"
dir=$(copy_example presets)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV Presets Ini'
ini_set "$ini" StartMenue DefaultDir 'QV Presets Ini Menu'
ini_set "$ini" StartMenue ProgLink 'QV Presets'
ini_set "$ini" Task Desktop 0
ini_set "$ini" UserTask Number 0
build_installer "$dir" QvPresets.exe

on_exit "rm -rf '$(host_path 'C:\Program Files\QV Presets Ini')' '$(host_path 'C:\QV Presets Previous')' \
  '$(host_path 'C:\Program Files\QV Presets Preset')' '$(host_path "$PROGRAMS_MENU\\QV Presets Ini Menu")' \
  '$(host_path "$PROGRAMS_MENU\\QV Presets Previous Menu")' '$(host_path "$PROGRAMS_MENU\\QV Presets S")' \
  '$(host_path "$DESKTOP\\QV Presets.lnk")'"
on_exit "reg_import '[-$PREVIOUS_KEY]
[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]'"

# expect_installed FOLDER MENU_NAME DESKTOP(yes/no) WHAT
expect_installed() {
  local folder=$1 menu="$PROGRAMS_MENU\\$2\\"
  [ -f "$(host_path "${folder}readme.txt")" ] || fail "$4: no program files in $folder"
  expect_eq "$(ini_value "$(host_path "${folder}uninstall.dat")" Settings ProgDir)" "$folder" "$4: ProgDir"
  expect_eq "$(ini_value "$(host_path "${folder}uninstall.dat")" Settings StartMenu)" "$menu" "$4: StartMenu"
  [ -f "$(host_path "${menu}QV Presets.lnk")" ] || fail "$4: no program link in $menu"
  if [ "$3" == yes ]; then
    [ -f "$(host_path "$DESKTOP\\QV Presets.lnk")" ] || fail "$4: no desktop link"
  else
    [ ! -e "$(host_path "$DESKTOP\\QV Presets.lnk")" ] || fail "$4: a desktop link although none was chosen"
  fi
}

note "first installation: setup.ini decides"
run_installer "$dir/QvPresets.exe" /Q || fail "first installation exited with $?"
expect_installed 'C:\Program Files\QV Presets Ini\' 'QV Presets Ini Menu' no "setup.ini"

note "previous installation: its folder, start-menu folder and desktop choice"
# Task.Desktop is 0 in setup.ini; the previous installation said 1.
reg_import "[$PREVIOUS_KEY]
\"InstallDir\"=\"C:\\\\QV Presets Previous\\\\\"
\"StartMenu\"=\"QV Presets Previous Menu\"
\"DesktopIcon\"=\"1\""
run_installer "$dir/QvPresets.exe" /Q || fail "second installation exited with $?"
expect_installed 'C:\QV Presets Previous\' 'QV Presets Previous Menu' yes "previous installation"
rm -f "$(host_path "$DESKTOP\\QV Presets.lnk")"

note "/P and /S presets win over the previous installation"
reg_import "[$PREVIOUS_KEY]
\"DesktopIcon\"=\"0\""
run_installer "$dir/QvPresets.exe" /Q '/P:%ProgramFiles%QV Presets Preset' '/S:QV Presets S' ||
  fail "third installation exited with $?"
expect_installed 'C:\Program Files\QV Presets Preset\' 'QV Presets S' no "presets"
echo "PASS"
