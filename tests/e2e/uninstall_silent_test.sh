#!/usr/bin/env bash
# The uninstaller, silently, on an installation made by the builder from
# examples/ and installed with /Q: Uninstall.exe /Q removes the program files,
# the links (start menu with its subfolder, desktop), the user tasks' copied
# file and registry values, and the uninstall entry, and leaves the prefix's
# files and registry as they were before the installation, except a file the
# user made in the installation folder (and so that folder).
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

GUID='{0E2E5111-0016-4C1A-9E00-51E2E0000016}'
dir=$(copy_example uninstall-silent)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV Uninstall Silent'
ini_set "$ini" StartMenue DefaultDir 'QV Uninstall Silent'
ini_set "$ini" StartMenue ProgLink 'QV Uninstall Silent'
ini_set "$ini" StartMenue Unistall 1
ini_set "$ini" Task NoUninstall 0
ini_set "$ini" Task Desktop 1
ini_set "$ini" Task StartMenu 1
# A value under HKEY_LOCAL_MACHINE as well as the example's under HKEY_CURRENT_USER.
ini_set "$ini" UserTask Task5 '6|2147483650|Software\QV Uninstall Silent|Path|%InstallDir%'
ini_set "$ini" UserTask Number 5
build_installer "$dir" QvUninstallSilent.exe

I='C:\Program Files\QV Uninstall Silent\'
S="$PROGRAMS_MENU\\QV Uninstall Silent\\"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$S")' '$(host_path "$DESKTOP\\QV Uninstall Silent.lnk")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]
[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]
[-HKEY_LOCAL_MACHINE\\Software\\QV Uninstall Silent]'"

# Other tests install the example too and may leave its user task's value in
# the shared prefix: start without it, so the snapshots show what this
# installation adds and whether the uninstaller takes it away again.
reg_import '[-HKEY_CURRENT_USER\Software\Quorvel Demo]'
forget_empty_installer_key
snapshot_files "$WORK/files-before"
snapshot_registry "$WORK/registry-before"

note "install with /Q"
run_installer "$dir/QvUninstallSilent.exe" /Q || fail "Install.exe /Q exited with $?"
for f in Uninstall.exe uninstall.dat readme.txt docs/manual.txt docs/setup-readme.txt; do
  [ -f "$(host_path "$I")/$f" ] || fail "not installed: $f"
done
[ -f "$(host_path "$DESKTOP\\QV Uninstall Silent.lnk")" ] || fail "no desktop link"
[ -f "$(host_path "${S}Documentation\\Manual.lnk")" ] || fail "no start-menu link in the subfolder"
data=$(host_path "${I}uninstall.dat")
expect_eq "$(ini_value "$data" Settings DesktopIcon)" "$DESKTOP\\QV Uninstall Silent.lnk" "DesktopIcon recorded"
[ "$(reg_values "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID")" != "<missing>" ] ||
  fail "no uninstall entry"
[ "$(reg_values "HKCU\\Software\\Quorvel Demo")" != "<missing>" ] || fail "no HKCU value of the user task"
[ "$(reg_values "HKLM\\Software\\QV Uninstall Silent")" != "<missing>" ] || fail "no HKLM value of the user task"

note "the user's own file in the installation folder"
echo "mine" >"$(host_path "$I")/notes.txt"

note "uninstall with /Q"
code=0
run_uninstaller "$I" /Q || code=$?
expect_eq "$code" 0 "Uninstall.exe /Q exit code"
wait_gone "$(host_path "$I")/Uninstall.exe"
[ -f "$(host_path "$I")/notes.txt" ] || fail "the user's file was removed without \"delete all\""

note "the prefix as before, but for the user's file"
rm -f "$(host_path "$I")/notes.txt"
rmdir "$(host_path "$I")" 2>/dev/null || true
expect_record_keys_left 'HKCU\Software\Quorvel Demo' 'HKLM\Software\QV Uninstall Silent'
expect_prefix_as_before "the silent uninstall"
echo "PASS"
