#!/usr/bin/env bash
# A hostile uninstall.dat and folder layout, with links where the records
# lead: every object is judged by what it really is (its final path through
# an opened handle), not by its name. Another program's links, its start-menu
# group, its uninstall entry, a file that is a link to a file elsewhere,
# names with "/", a copied-file record below a folder link that leads into
# the system folder and a start-menu group naming the Startup folder: all of
# it stays, the uninstaller ends with the code for refused entries and says
# what it refused, and the installation's own files are removed. A zero byte
# in uninstall.dat makes it unreadable (exit 2, nothing removed).
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

GUID='{0E2E5111-0016-4C1A-9E00-51E2E0000024}'
OTHER_GUID='{0E2E5111-0016-4C1A-9E00-51E2E0000025}'
dir=$(example_at uninstall-hostile-links "$GUID" '%ProgramFiles%QV Uninstall Links')
ini_set "$dir/setup/setup.ini" UserTask Number 0
build_installer "$dir" QvUninstallLinks.exe

I='C:\Program Files\QV Uninstall Links\'
O='C:\qv-other-app\'
ENTRY="HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
inst=$(host_path "$I")
other=$(host_path "$O")
group="$(host_path "$PROGRAMS_MENU")/QV Other App"
startup="$(host_path "$PROGRAMS_MENU")/Startup"
desktop=$(host_path "$DESKTOP")
programdata=$(host_path 'C:\ProgramData')
system=$(host_path 'C:\windows\system32')
on_exit "rm -rf '$inst' '$other' '$group' '$desktop/Other.lnk' '$desktop/qv-group-link' '$programdata/qv-system-link' '$system/qv-victim.txt'"
on_exit "reg_import '[-$ENTRY\\$GUID]
[-$ENTRY\\$OTHER_GUID]'"

note "install with /Q, then the other program and the hostile layout"
run_installer "$dir/QvUninstallLinks.exe" /Q || fail "Install.exe /Q exited with $?"
mkdir -p "$other" "$group" "$startup"
echo "keep" >"$other/other.exe"
echo "keep" >"$other/keep.txt"
echo "keep" >"$system/qv-victim.txt"
make_link() { wine64 "$TEST_PROGRAMS/show_links.exe" --make "$1" "$2" || fail "no link $1"; }
make_link "${PROGRAMS_MENU}\\QV Other App\\Other.lnk" "${O}other.exe"
make_link "${DESKTOP}\\Other.lnk" "${O}other.exe"
make_link "${PROGRAMS_MENU}\\Other.lnk" "${O}other.exe"
reg_import "[$ENTRY\\$OTHER_GUID]
\"DisplayName\"=\"QV Other App\"
\"UninstallString\"=\"C:\\\\qv-other-app\\\\other.exe\""
# Folder links of the host: Wine makes no junctions but shows these as links.
ln -s "$group" "$desktop/qv-group-link"
ln -s "$system" "$programdata/qv-system-link"
ln -s "$other" "$inst/to-other"
# An installed file swapped for a link to another program's file.
rm -f "$inst/readme.txt"
ln -s "$other/keep.txt" "$inst/readme.txt"
before_other=$(cd "$other" && find . | sort)
before_group=$(cd "$group" && find . | sort)

data="$inst/uninstall.dat"
files=$(ini_value "$data" Settings Files)
add_file() { files=$((files + 1)); ini_set "$data" Files "File$files" "$1"; }
add_file 'to-other/keep.txt'
add_file 'to-other\other.exe'
add_file 'sub/../../../qv-other-app/keep.txt'
ini_set "$data" Settings Files "$files"
folders=$(ini_value "$data" Settings Folders)
ini_set "$data" Folders "Folder$((folders + 1))" 'to-other/'
ini_set "$data" Settings Folders "$((folders + 1))"
ini_set "$data" Settings GUID "$OTHER_GUID"
ini_set "$data" Settings StartMenu "${PROGRAMS_MENU}\\Startup\\"
ini_set "$data" UserTask Number 5
ini_set "$data" UserTask Task1 "0|${DESKTOP}\\qv-group-link\\Other.lnk"
ini_set "$data" UserTask Task2 "0|${DESKTOP}\\Other.lnk"
ini_set "$data" UserTask Task3 "1|${PROGRAMS_MENU}\\Other.lnk"
ini_set "$data" UserTask Task4 '5|C:\ProgramData\qv-system-link\qv-victim.txt'
ini_set "$data" UserTask Task5 "4|${PROGRAMS_MENU}\\Startup\\..\\Other.lnk"

note "a zero byte in uninstall.dat: unreadable, nothing removed"
cp "$data" "$WORK/uninstall.dat"
printf '\0' >>"$data"
code=0
run_uninstaller "$I" /Q || code=$?
expect_eq "$code" 2 "exit code for a zero byte"
[ -f "$inst/Uninstall.exe" ] && [ -f "$inst/settings.ini" ] || fail "a file was removed from an unreadable uninstall.dat"
cp "$WORK/uninstall.dat" "$data"

note "uninstall with /Q"
code=0
run_uninstaller "$I" /Q || code=$?
expect_eq "$code" 8 "exit code with refused entries"
expect_eq "$(cd "$other" && find . | sort)" "$before_other" "the other program's folder"
expect_eq "$(cd "$group" && find . | sort)" "$before_group" "the other program's start-menu group"
[ -f "$desktop/Other.lnk" ] && [ -f "$(host_path "$PROGRAMS_MENU")/Other.lnk" ] || fail "another program's link was deleted"
[ -d "$startup" ] || fail "the Startup folder was removed"
expect_eq "$(cat "$system/qv-victim.txt" 2>/dev/null)" keep "the file in the system folder"
reg_key_exists "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$OTHER_GUID" ||
  fail "the other program's uninstall entry was deleted"
[ ! -e "$inst/settings.ini" ] && [ ! -e "$inst/docs" ] || fail "the installation's own files stayed"
grep -q 'refused (names another installation)' "$WORK/refused.log" || fail "the other uninstall entry is not said"
grep -q 'refused.*readme.txt' "$WORK/refused.log" || fail "the file link is not said"
grep -q 'not a start-menu group' "$WORK/refused.log" || fail "the Startup folder as group is not said"
echo "PASS"
