#!/usr/bin/env bash
# Task.StartMenu 0: no start-menu folder and no start-menu links, but
# uninstall.dat still lists the six link paths, without a folder, and the
# uninstall entry is registered.
source "$(dirname "$0")/silent_common.sh"
note_shell_folders

GUID='{0E2E5111-0003-4C1A-9E00-51E2E0000003}'
dir=$(copy_example no-start-menu)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV No Menu'
ini_set "$ini" StartMenue DefaultDir 'QV No Menu Folder'
ini_set "$ini" StartMenue ProgLink 'QV No Menu'
ini_set "$ini" StartMenue Exe 'docs\manual.txt'
ini_set "$ini" Task StartMenu 0
ini_set "$ini" Task Desktop 0
ini_set "$ini" UserTask Number 0
build_installer "$dir" QvNoMenu.exe

I='C:\Program Files\QV No Menu\'
UNINSTALL_KEY="HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$PROGRAMS_MENU\\QV No Menu Folder")'"
on_exit "reg_import '[-$UNINSTALL_KEY]'"

note "install"
run_installer "$dir/QvNoMenu.exe" /Q || fail "Install.exe /Q exited with $?"
[ -f "$(host_path "${I}readme.txt")" ] || fail "no program files"
[ ! -e "$(host_path "$PROGRAMS_MENU\\QV No Menu Folder")" ] || fail "a start-menu folder was made"

data=$(host_path "${I}uninstall.dat")
expect_eq "$(ini_value "$data" Settings StartMenu)" "" "StartMenu of [Settings]"
# StartMenue.Exe counts as empty: the start-menu entries did not read it.
expect_eq "$(ini_group "$data" StartMenu)" "Program = QV No Menu.lnk
AddExe = .lnk
Help = Help.lnk
Homepage = Homepage.lnk
IUpdater = InternetUpdater.lnk
Uninstall = Uninstall.lnk" "[StartMenu]"
expect_eq "$(reg_values "$UNINSTALL_KEY" | grep DisplayName)" "DisplayName=Quorvel Demo  1.0" "uninstall entry"
echo "PASS"
