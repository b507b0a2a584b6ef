#!/usr/bin/env bash
# The silent uninstaller against a program that still runs or holds a file:
# - the program (Settings.ProgExe) running: /Q stops with exit code 4 and
#   removes nothing;
# - a program file held open without sharing: everything else is removed, the
#   exit code is 3, the file is reported and put on the system's list of files
#   to delete at the next restart.
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

GUID='{0E2E5111-0016-4C1A-9E00-51E2E0000018}'
I='C:\QvUninstallHeld\'
inst=$(host_path "$I")
dir=$(example_at uninstall-held "$GUID" "$I")
ini_set "$dir/setup/setup.ini" Settings ProgExe run_until_stopped.exe
ini_set "$dir/setup/setup.ini" UserTask Number 0
build_installer "$dir" QvUninstallHeld.exe
on_exit "rm -rf '$inst'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]'"
run_installer "$dir/QvUninstallHeld.exe" /Q || fail "Install.exe /Q exited with $?"
[ -f "$inst/Uninstall.exe" ] || fail "no Uninstall.exe installed"

note "the program runs: nothing is removed"
wine64 "$TEST_PROGRAMS/run_until_stopped.exe" &
RUNNER=$!
on_exit "kill $RUNNER"
sleep 2
code=0
run_uninstaller "$I" /Q || code=$?
kill "$RUNNER" 2>/dev/null || true
wait "$RUNNER" 2>/dev/null || true
expect_eq "$code" 4 "exit code while the program runs"
for f in readme.txt settings.ini docs/manual.txt Uninstall.exe uninstall.dat; do
  [ -f "$inst/$f" ] || fail "$f was removed while the program ran"
done

note "readme.txt held open"
hold "${I}readme.txt"
on_exit release
code=0
run_uninstaller "$I" /Q || code=$?
expect_eq "$code" 3 "exit code with a file held open"
grep -q 'readme.txt' "$WORK/refused.log" || fail "the held file was not reported"
release
wait_gone "$inst/Uninstall.exe"
expect_eq "$(cd "$inst" && find . -mindepth 1 | sort | tr '\n' ' ')" "./readme.txt " "what stays"
pending=$(wine_text reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null || true)
case $pending in
  *QvUninstallHeld*readme.txt*) ;;
  *) fail "readme.txt is not deleted at the next restart: $pending" ;;
esac
echo "PASS"
