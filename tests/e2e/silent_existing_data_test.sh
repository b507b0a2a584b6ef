#!/usr/bin/env bash
# An uninstall.dat from an earlier installation, kept by the keep list, is
# extended in place: the keys this installation writes are replaced where
# they stand, every other key and group stays, new groups come at the end.
source "$(dirname "$0")/silent_common.sh"
note_shell_folders

GUID='{0E2E5111-0007-4C1A-9E00-51E2E0000007}'
NAME='QV Existing Data'
dir=$(copy_example existing-data)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" Settings NoCopyExt 'ini|dat|'
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" Task Desktop 0
# One user task that leaves a record: a copied setup file.
ini_set "$ini" UserTask Number 1
ini_set "$ini" UserTask Task1 '5|copied.txt|readme.txt|%InstallDir%'
build_installer "$dir" QvExistingData.exe

I="C:\\Program Files\\$NAME\\"
S="$PROGRAMS_MENU\\$NAME\\"
inst=$(host_path "$I")
on_exit "rm -rf '$inst' '$(host_path "$S")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]'"

note "the earlier installation's uninstall.dat"
mkdir -p "$inst"
printf '%s\r\n' '; written by an earlier installation' '[Settings]' 'Builder = qvbuild' 'ProgDir = C:\Old\' \
  'Custom = kept' 'DesktopIcon = C:\Old\Desktop.lnk' '[Files]' 'File1 = old.exe' '[UserTask]' 'Number = 3' \
  'Task1 = 5|C:\Old\a.txt' 'Task2 = 5|C:\Old\b.txt' 'Task3 = 5|C:\Old\c.txt' '[Extra]' 'Mine = 1' \
  >"$inst/uninstall.dat"

note "install"
run_installer "$dir/QvExistingData.exe" /Q || fail "Install.exe /Q exited with $?"
data=$inst/uninstall.dat
expect_eq "$(head -n 1 "$data" | tr -d '\r')" "; written by an earlier installation" "the comment line"
expect_eq "$(ini_groups "$data")" "Settings
Files
UserTask
Extra
Language
StartMenu
StartProg" "groups"
expect_eq "$(ini_group "$data" Settings)" "Builder = qvbuild
ProgDir = $I
Custom = kept
DesktopIcon = 
ProgExe = readme.txt
GUID = $GUID
ProgLink = $NAME
StartMenu = $S
LoginAdmin = 0" "[Settings]"
expect_eq "$(ini_group "$data" Files)" "File1 = old.exe" "[Files]"
# Task2 and Task3 stay; the uninstaller goes by Number.
expect_eq "$(ini_group "$data" UserTask)" "Number = 1
Task1 = 5|${I}copied.txt
Task2 = 5|C:\\Old\\b.txt
Task3 = 5|C:\\Old\\c.txt" "[UserTask]"
expect_eq "$(ini_group "$data" Extra)" "Mine = 1" "[Extra]"
expect_eq "$(ini_value "$data" StartMenu Program)" "${S}$NAME.lnk" "Program of [StartMenu]"
echo "PASS"
