#!/usr/bin/env bash
# An empty StartMenue.ProgLink: no uninstall entry in the registry, even with
# Task.NoUninstall 0; uninstall.dat names the program's links after the
# program file, and the links made carry that name.
source "$(dirname "$0")/silent_common.sh"
note_shell_folders

GUID='{0E2E5111-0004-4C1A-9E00-51E2E0000004}'
dir=$(copy_example no-prog-link)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV No Link'
ini_set "$ini" StartMenue DefaultDir 'QV No Link Menu'
ini_set "$ini" StartMenue ProgLink ''
ini_set "$ini" Task NoUninstall 0
ini_set "$ini" Task Desktop 1
ini_set "$ini" UserTask Number 0
build_installer "$dir" QvNoLink.exe

I='C:\Program Files\QV No Link\'
S="$PROGRAMS_MENU\\QV No Link Menu\\"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$S")' '$(host_path "$DESKTOP\\readme.lnk")' \
  '$(host_path "$DESKTOP\\.lnk")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]'"

note "install"
run_installer "$dir/QvNoLink.exe" /Q || fail "Install.exe /Q exited with $?"
[ -f "$(host_path "${I}readme.txt")" ] || fail "no program files"
expect_eq "$(reg_values "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID")" "<missing>" \
  "uninstall entry"

note "link names: the program file's name before its first \".\""
data=$(host_path "${I}uninstall.dat")
expect_eq "$(ini_value "$data" Settings ProgLink)" 'readme' "ProgLink"
expect_eq "$(ini_value "$data" StartMenu Program)" "${S}readme.lnk" "Program of [StartMenu]"
[ -f "$(host_path "${S}readme.lnk")" ] || fail "no start-menu link ${S}readme.lnk"
[ -f "$(host_path "$DESKTOP\\readme.lnk")" ] || fail "no desktop link readme.lnk"
[ ! -e "$(host_path "${S}.lnk")" ] && [ ! -e "$(host_path "$DESKTOP\\.lnk")" ] || fail "a link without a name"
echo "PASS"
