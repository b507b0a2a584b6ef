#!/usr/bin/env bash
# An installation folder that others can write (here: the host folder with
# o+w, which Wine reports as writable by Everyone): its uninstall.dat may be
# an attacker's, so the uninstaller removes in its restricted mode. Programs
# named by the file (cmd.exe deleting a file, reg.exe deleting a key),
# registry records (a value of the Run key), copied-file records in the
# user's profile and the common application-data folder: none of it is run
# or removed. The installation's own files inside the folder are removed,
# the uninstaller says why it kept to the folder and ends with the code for
# refused entries.
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

GUID='{0E2E5111-0016-4C1A-9E00-51E2E0000026}'
dir=$(example_at uninstall-hostile-restricted "$GUID" '%ProgramFiles%QV Uninstall Restricted')
ini_set "$dir/setup/setup.ini" UserTask Number 0
build_installer "$dir" QvUninstallRestricted.exe

I='C:\Program Files\QV Uninstall Restricted\'
V='C:\qv-restricted-victim\'
inst=$(host_path "$I")
victim=$(host_path "$V")
roaming=$(host_path 'C:\users\root\AppData\Roaming')
programdata=$(host_path 'C:\ProgramData')
RUN='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run'
on_exit "rm -rf '$inst' '$victim' '$roaming/qv-victim.txt' '$programdata/qv-victim.txt'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]
[-HKEY_LOCAL_MACHINE\\Software\\QvRestrictedVictim]
[$RUN]
\"QvVictim\"=-'"

note "install with /Q, then open the folder to everyone and plant the hostile entries"
run_installer "$dir/QvUninstallRestricted.exe" /Q || fail "Install.exe /Q exited with $?"
mkdir -p "$victim"
echo "keep" >"$victim/keep.txt"
echo "keep" >"$roaming/qv-victim.txt"
echo "keep" >"$programdata/qv-victim.txt"
reg_import "[HKEY_LOCAL_MACHINE\\Software\\QvRestrictedVictim]
\"Keep\"=\"1\"
[$RUN]
\"QvVictim\"=\"C:\\\\victim.exe\""
chmod o+w "$inst"

data="$inst/uninstall.dat"
ini_set "$data" StartProg BeforeUninst 'C:\windows\system32\cmd.exe'
ini_set "$data" StartProg BeforeParam "/c del ${V}keep.txt"
ini_set "$data" StartProg AfterUninst 'C:\windows\system32\reg.exe'
ini_set "$data" StartProg AfterParam 'delete HKLM\Software\QvRestrictedVictim /f'
ini_set "$data" UserTask Number 3
ini_set "$data" UserTask Task1 '6|2147483649|Software\Microsoft\Windows\CurrentVersion\Run|QvVictim'
ini_set "$data" UserTask Task2 '5|C:\users\root\AppData\Roaming\qv-victim.txt'
ini_set "$data" UserTask Task3 '5|C:\ProgramData\qv-victim.txt'

note "uninstall with /Q"
code=0
run_uninstaller "$I" /Q || code=$?
expect_eq "$code" 8 "exit code of a restricted removal"
expect_eq "$(cat "$victim/keep.txt" 2>/dev/null)" keep "the file a before-program would delete"
expect_eq "$(reg_values 'HKLM\Software\QvRestrictedVictim')" "Keep=1" "the key an after-program would delete"
expect_eq "$(reg_values 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' | grep QvVictim)" 'QvVictim=C:\victim.exe' \
  "the Run value of a registry record"
[ -f "$roaming/qv-victim.txt" ] && [ -f "$programdata/qv-victim.txt" ] || fail "a copied-file record outside was removed"
[ ! -e "$inst/settings.ini" ] && [ ! -e "$inst/docs" ] && [ ! -e "$inst/readme.txt" ] ||
  fail "the installation's own files stayed"
grep -q 'restricted removal: C:\\\\Program Files\\\\QV Uninstall Restricted\\\\: can be changed by S-1-1-0' \
  "$WORK/refused.log" || fail "the restricted mode and its reason are not said"
grep -q 'refused C:\\\\windows\\\\system32\\\\cmd.exe: left alone: others can change' "$WORK/refused.log" ||
  fail "the before-program is not said"
echo "PASS"
