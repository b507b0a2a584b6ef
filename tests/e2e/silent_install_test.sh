#!/usr/bin/env bash
# A whole silent installation of the demo package, checked completely: the
# files and their times, the links and their targets, the uninstall entry in
# the registry, uninstall.dat group by group, the user tasks' results, and
# "InstallDir" as the after-setup program sees it.
source "$(dirname "$0")/silent_common.sh"
note "start"

GUID='{0E2E5111-0001-4C1A-9E00-51E2E0000001}'
NAME='QV Silent Full'
note_shell_folders

dir=$(copy_example full)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" StartMenue DefaultDir "$NAME\\Menu"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" StartMenue Exe 'docs\manual.txt'
ini_set "$ini" StartMenue IUpdater 1
ini_set "$ini" StartMenue Unistall 1
ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$NAME|InstallDir|%InstallDir%"
ini_set "$ini" UserTask AfterParam '-after'
ini_set "$ini" UserTask Uninst1Prog 'before-removal.exe'
ini_set "$ini" UserTask Uninst1Param '-b'
ini_set "$ini" UserTask Uninst2Prog 'after-removal.exe'
ini_set "$ini" UserTask Uninst2Param '-a'
add_probe_program "$dir"
note "build"
build_installer "$dir" QvSilentFull.exe

# The macro's folder ends with "\" and the name follows it directly: every
# path the installation records has one "\" between its names.
I="C:\\Program Files\\$NAME\\"
S="$PROGRAMS_MENU\\$NAME\\Menu\\"
UNINSTALL_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$PROGRAMS_MENU\\$NAME\\")'"
on_exit "rm -f '$(host_path "$DESKTOP\\$NAME.lnk")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\${UNINSTALL_KEY#HKLM\\}]
[-HKEY_CURRENT_USER\\Software\\$NAME]'"

note "install"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")
run_installer "$dir/QvSilentFull.exe" /Q || fail "Install.exe /Q exited with $?"

note "the after-setup program ran after the extraction, with InstallDir set"
mapfile -t probe < <(tr -d '\r' <"$WORK/probe.txt")
[[ ${probe[0]} == *'-after'* ]] || fail "after-setup command line: ${probe[0]}"
expect_eq "${probe[3]}" "$I" "InstallDir seen by the after-setup program"
[ -f "$(host_path "${I}readme.txt")" ] || fail "program files were not there when the after-setup program ran"
setup_folder=${probe[1]}
[[ $setup_folder == *'\{'*'}' ]] || fail "the after-setup program's folder is not the setup folder: $setup_folder"
[ ! -e "$(host_path "$setup_folder")" ] || fail "the setup folder $setup_folder is still there"

note "files and times"
inst=$(host_path "$I")
for f in readme.txt docs/manual.txt; do
  cmp "$dir/program/$f" "$inst/$f" || fail "$f differs"
  expect_eq "$(stat -c %Y "$inst/$f")" "$(stat -c %Y "$dir/program/$f")" "last-write time of $f"
done
cmp "$dir/setup/readme.txt" "$inst/docs/setup-readme.txt" || fail "the copied setup file differs"
expect_eq "$(cd "$inst" && find . -type f | sort)" "./Uninstall.exe
./docs/manual.txt
./docs/setup-readme.txt
./readme.txt
./settings.ini
./uninstall.dat" "installed files"
expect_eq "$(ini_group "$inst/settings.ini" Demo)" "Colour = blue" "settings.ini [Demo]"
expect_eq "$(ini_group "$inst/settings.ini" Paths)" "StartMenu = $S" "settings.ini [Paths] written by the user task"

note "links"
links=$(wine_text "$TEST_PROGRAMS/show_links.exe" "$S" "${S}Documentation" "$DESKTOP\\$NAME.lnk")
expect_eq "$(grep -v 'Homepage.lnk' <<<"$links")" \
"${S}Help.lnk -> target=${I}docs\\manual.txt args= dir=${I} icon=${I}docs\\manual.txt,0 show=1
${S}InternetUpdater.lnk -> target=${I}qvIUpdater.exe args= dir=${I} icon=${I}qvIUpdater.exe,0 show=1
${S}$NAME.lnk -> target=${I}readme.txt args= dir=${I} icon=${I}readme.txt,0 show=1
${S}Uninstall.lnk -> target=${I}Uninstall.exe args= dir=${I} icon=${I}Uninstall.exe,0 show=1
${S}manual.lnk -> target=${I}docs\\manual.txt args= dir=${I}docs\\ icon=${I}docs\\manual.txt,0 show=1
${S}Documentation\\Manual.lnk -> target=${I}docs\\manual.txt args= dir=${I}docs\\ icon=${I}docs\\manual.txt,0 show=1
$DESKTOP\\$NAME.lnk -> target=${I}readme.txt args= dir=${I} icon=${I}readme.txt,0 show=1" "links"
# The address is handed to the link as its target; Windows keeps it as an
# address, Wine's link object files it as a path relative to the current
# folder. Either way the address is in it, with url.dll's icon.
homepage=$(grep 'Homepage.lnk' <<<"$links")
[[ $homepage == "${S}Homepage.lnk -> target="*'example.org'?'quorvel-demo args= dir= icon=C:\WINDOWS\system32\url.dll,0 show=1' ]] ||
  fail "homepage link: $homepage"

note "registry"
# reg.exe lists the values by name.
# The program is a document, so the entry shows the uninstaller's icon; the
# size depends on the build of the uninstaller, and is checked apart.
expect_eq "$(reg_values "$UNINSTALL_KEY" | grep -v '^EstimatedSize=')" "Contact=
DisplayIcon=${I}uninstall.exe
DisplayName=Quorvel Demo  1.0
DisplayVersion=1.0
HelpLink=https://example.org/quorvel-demo
InstallLocation=${I}
NoModify=0x1
NoRepair=0x1
Publisher=$(ini_value "$dir/setup/setup.ini" Info Author)
QuietUninstallString=\"${I}uninstall.exe\" /UNATTENDED
UninstallString=\"${I}uninstall.exe\"
URLInfoAbout=https://example.org/quorvel-demo" "the uninstall entry"
size=$(reg_values "$UNINSTALL_KEY" | sed -n 's/^EstimatedSize=//p')
[[ $size =~ ^0x[0-9a-f]+$ ]] && [ $((size)) -ge 1 ] || fail "EstimatedSize: $size"
expect_eq "$(reg_values "HKCU\\Software\\$NAME")" "InstallDir=$I" "registry value of the user task"
expect_eq "$(reg_values "HKCU\\SOFTWARE\\Quorvel\\$GUID")" "<missing>" "previous-installation key (a silent installation writes none)"

note "uninstall.dat"
data=$inst/uninstall.dat
# Nothing the installation recorded holds a doubled "\\" (the homepage link's
# target is an address, which Wine turns into a path of its own).
recorded="${probe[3]}
$(grep -v 'Homepage.lnk' <<<"$links")
$(reg_values "$UNINSTALL_KEY")
$(reg_values "HKCU\\Software\\$NAME")
$(tr -d '\r' <"$data")
$(tr -d '\r' <"$inst/settings.ini")"
if grep -F '\\' <<<"$recorded"; then fail "doubled backslashes in the recorded paths (above)"; fi
expect_eq "$(ini_groups "$data")" "Settings
Files
Folders
Language
StartMenu
StartProg
UserTask" "groups of uninstall.dat"
expect_eq "$(ini_group "$data" Settings)" "Builder = qvbuild
Files = 5
Folders = 1
ProgDir = $I
ProgExe = readme.txt
GUID = $GUID
ProgLink = $NAME
StartMenu = $S
DesktopIcon = $DESKTOP\\$NAME.lnk
LoginAdmin = 0" "[Settings]"
expect_eq "$(ini_group "$data" Files)" 'File1 = docs\manual.txt
File2 = readme.txt
File3 = settings.ini
File4 = Uninstall.exe
File5 = uninstall.dat' "[Files]"
expect_eq "$(ini_group "$data" Folders)" 'Folder1 = docs\' "[Folders]"
expect_eq "$(ini_group "$data" Language)" "Titel = uninstall Program
Msg = Program files And registry entries will be removed.
Version = Version
UninstInfo = Remove the following Program from your computer:
DelAll = Delete all(!) files in the directory (including user files).
Error = Uninstalling Program Not possible.
Mutex = Close Program 'Quorvel Demo' first!|Then press OK!
Status = Uninstalling completed.
Logon = Login as administrator
User = Username:
Password = Password:
RQ_Titel = Error - Login
RQ_Msg = Login failed.
OK = OK
Cancel = Cancel
Ready = Ready
Login = Login" "[Language]"
expect_eq "$(ini_group "$data" StartMenu)" "Program = ${S}$NAME.lnk
AddExe = ${S}manual.lnk
Help = ${S}Help.lnk
Homepage = ${S}Homepage.lnk
IUpdater = ${S}InternetUpdater.lnk
Uninstall = ${S}Uninstall.lnk" "[StartMenu]"
expect_eq "$(ini_group "$data" StartProg)" "BeforeUninst = before-removal.exe
BeforeParam = -b
AfterUninst = after-removal.exe
AfterParam = -a" "[StartProg]"
expect_eq "$(ini_group "$data" UserTask)" "Number = 3
Task1 = 1|${S}Documentation\\Manual.lnk
Task2 = 6|2147483649|Software\\$NAME|InstallDir
Task3 = 5|${I}docs\\setup-readme.txt" "[UserTask]"
echo "PASS"
