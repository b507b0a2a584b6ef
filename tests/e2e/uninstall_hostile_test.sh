#!/usr/bin/env bash
# A hostile uninstall.dat: the installation folder may be writable by its
# user while the uninstaller runs as an administrator. Names with "..", full
# paths outside, a junction inside the folder that points elsewhere, records
# that name files outside or registry keys of HKEY_CLASSES_ROOT, and a
# ProgDir naming another folder: nothing outside is deleted, the uninstaller
# ends with the code for refused entries, and the installation's own files
# are still removed.
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

GUID='{0E2E5111-0016-4C1A-9E00-51E2E0000017}'
dir=$(example_at uninstall-hostile "$GUID" '%ProgramFiles%QV Uninstall Hostile')
ini_set "$dir/setup/setup.ini" UserTask Number 0
build_installer "$dir" QvUninstallHostile.exe

I='C:\Program Files\QV Uninstall Hostile\'
V='C:\qv-uninstall-victim\'
O='C:\qv-uninstall-other\'
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$V")' '$(host_path "$O")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]
[-HKEY_CLASSES_ROOT\\.qvvictim]'"

note "install with /Q, then plant the victims and the hostile entries"
run_installer "$dir/QvUninstallHostile.exe" /Q || fail "Install.exe /Q exited with $?"
victim=$(host_path "$V")
mkdir -p "$victim/inner"
echo "keep" >"$victim/keep.txt"
echo "keep" >"$victim/inner/keep.txt"
reg_import '[HKEY_CLASSES_ROOT\.qvvictim]
@="victim"'
victim_value=$(reg_values 'HKCR\.qvvictim')
junction_made=0
if wine64 cmd /c mklink /J "$(printf '%s' "${I}junction")" "$(printf '%s' "${V}inner")" >/dev/null 2>&1 &&
  [ -e "$(host_path "$I")/junction/keep.txt" ]; then
  junction_made=1
elif ln -s "$victim/inner" "$(host_path "$I")/junction" && [ -e "$(host_path "$I")/junction/keep.txt" ]; then
  # This Wine makes no junctions, but it reports a folder link of the host
  # as a reparse point, as Windows reports a junction.
  note "a folder link of the host stands in for the junction"
  junction_made=1
else
  note "no junction could be made: the junction case is left out"
fi
data=$(host_path "${I}uninstall.dat")
files=$(ini_value "$data" Settings Files)
add_file() { files=$((files + 1)); ini_set "$data" Files "File$files" "$1"; }
add_file '..\..\qv-uninstall-victim\keep.txt'
add_file 'C:\qv-uninstall-victim\keep.txt'
add_file 'docs\..\..\..\qv-uninstall-victim\keep.txt'
add_file 'keep.txt:stream'
[ $junction_made = 1 ] && add_file 'junction\keep.txt'
ini_set "$data" Settings Files "$files"
folders=$(ini_value "$data" Settings Folders)
folders=$((folders + 1))
ini_set "$data" Folders "Folder$folders" '..\..\qv-uninstall-victim\inner\'
if [ $junction_made = 1 ]; then
  folders=$((folders + 1))
  ini_set "$data" Folders "Folder$folders" 'junction\'
fi
ini_set "$data" Settings Folders "$folders"
ini_set "$data" UserTask Number 4
ini_set "$data" UserTask Task1 '5|C:\qv-uninstall-victim\keep.txt'
ini_set "$data" UserTask Task2 '0|C:\qv-uninstall-victim\keep.txt'
ini_set "$data" UserTask Task3 '6|2147483648|.qvvictim|'
ini_set "$data" UserTask Task4 '1|C:\qv-uninstall-victim\inner\keep.lnk'

note "uninstall with /Q"
code=0
run_uninstaller "$I" /Q || code=$?
expect_eq "$code" 8 "exit code with refused entries"
[ -f "$victim/keep.txt" ] && [ -f "$victim/inner/keep.txt" ] || fail "a file outside the installation was deleted"
expect_eq "$(reg_values 'HKCR\.qvvictim')" "$victim_value" "the HKEY_CLASSES_ROOT value"
[ ! -e "$(host_path "$I")/readme.txt" ] || fail "the installation's own files stayed"

note "ProgDir naming another folder: nothing is removed"
other=$(host_path "$O")
mkdir -p "$other"
cp "$QV_BUILD_DIR/bin/Uninstall.exe" "$other/"
echo "keep" >"$other/keep.txt"
printf '[Settings]\r\nProgDir = %s\r\nFiles = 2\r\nFolders = 0\r\n[Files]\r\nFile1 = keep.txt\r\nFile2 = Uninstall.exe\r\n' \
  "$V" >"$other/uninstall.dat"
cp "$other/uninstall.dat" "$victim/uninstall.dat"
code=0
run_uninstaller "$O" /Q || code=$?
expect_eq "$code" 8 "exit code for another ProgDir"
[ -f "$other/keep.txt" ] && [ -f "$other/Uninstall.exe" ] && [ -f "$victim/keep.txt" ] || fail "ProgDir elsewhere removed files"
echo "PASS"
