#!/usr/bin/env bash
# The unattended mode of Install.exe and Uninstall.exe, end to end: a table of
# situations, each run under window_watcher.exe, which enumerates the visible
# top-level windows of the whole process tree for as long as any of it runs.
# Every case must end with zero windows, its documented exit code, a UTF-8 log
# whose last line is that code with its meaning, and nothing left running
# (the watcher's time limit ends a tree that still runs and says so).
# After the table, a package manager's view: the uninstall entries before and
# after an installation (exactly one new one, with the values it reads), and
# its QuietUninstallString removing the installation.
source "$(dirname "$0")/silent_common.sh"
note "start"

GUID='{0E2E5111-0025-4C1A-9E00-51E2E0000025}'
UNINSTALL_ROOT='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
UNINSTALL_KEY="$UNINSTALL_ROOT\\$GUID"
I='C:\Program Files\QV Unattended\'
D='C:\QV Unattended Dir\'
inst=$(host_path "$I")
on_exit "rm -rf '$inst' '$(host_path "$D")'"
note_shell_folders
on_exit "rm -rf '$(host_path "$PROGRAMS_MENU\\QV Unattended")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]
[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]'"
MUTEX=QvUnattendedRunning

dir=$(copy_example unattended)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV Unattended'
ini_set "$ini" StartMenue ProgLink 'QV Unattended'
ini_set "$ini" Task Desktop 0
ini_set "$ini" Task StartMenu 1
ini_set "$ini" StartMenue DefaultDir 'QV Unattended'
ini_set "$ini" Task MutexString "$MUTEX"
build_installer "$dir" QvUnattended.exe
# The same installer, damaged: cut short.
cp "$dir/QvUnattended.exe" "$dir/QvDamaged.exe"
wine64 "$TEST_PROGRAMS/damage_installer.exe" "$(win_path "$dir/QvDamaged.exe")" truncate=100 >/dev/null ||
  fail "damage_installer"
# And one that needs a restart.
reboot=$(copy_example reboot)
cp "$ini" "$reboot/setup/setup.ini"
ini_set "$reboot/setup/setup.ini" Task Reboot 1
build_installer "$reboot" QvReboot.exe

LOG=$WORK/run.log
# watched WHAT EXE ARGS...: runs EXE (a host path, or a Windows path on C:)
# under the window watcher; sets CODE (the exit code, or "timeout") and checks
# that no window came.
watched() {
  local what=$1 exe=$2 folder
  shift 2
  rm -f "$WORK/watch.txt"
  if [[ $exe == [A-Za-z]:\\* ]]; then folder=$WORK; else folder=$(dirname "$exe"); exe=$(win_path "$exe"); fi
  (cd "$folder" && wine64 "$TEST_PROGRAMS/window_watcher.exe" "$(win_path "$WORK/watch.txt")" "${WATCH_LIMIT:-90000}" \
    "$exe" "$@") || fail "$what: window_watcher.exe could not run the program"
  [ -f "$WORK/watch.txt" ] || fail "$what: no report of the watcher"
  local windows
  windows=$(grep '^window ' "$WORK/watch.txt" || true)
  [ -z "$windows" ] || fail "$what: windows were shown:
$windows"
  CODE=$(tail -n 1 "$WORK/watch.txt" | tr -d '\r')
  [ "$CODE" != timeout ] || fail "$what: still running at the time limit (ended by the watcher):
$(cat "$WORK/watch.txt")"
  CODE=${CODE#exit }
}

# expect_log WHAT CODE [PATTERN...]: the log is UTF-8, each line begins with
# its time, the last line is the exit code with its meaning, it names no
# password, and it holds each PATTERN (an extended regular expression).
expect_log() {
  local what=$1 code=$2 log=${LOG_FILE:-$LOG}
  shift 2
  [ -f "$log" ] || fail "$what: no log"
  python3 -c 'import sys; open(sys.argv[1], "rb").read().decode("utf-8")' "$log" || fail "$what: the log is not UTF-8"
  local bad
  bad=$(tr -d '\r' <"$log" | grep -Ev '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}  ' || true)
  [ -z "$bad" ] || fail "$what: lines without their time: $bad"
  local last
  last=$(tail -n 1 "$log" | tr -d '\r' | cut -c 26-)
  [[ $last == "exit code $code: "* ]] || fail "$what: the log's last line: $last (expected exit code $code)"
  ! grep -qi 'password' "$log" || fail "$what: the log names a password"
  local pattern
  for pattern in "$@"; do
    grep -Eq -- "$pattern" "$log" || { cat "$log" >&2; fail "$what: the log lacks /$pattern/"; }
  done
}

logarg() { printf '/LOG=%s' "$(win_path "$LOG")"; }

# --- The watcher itself: /Q on a damaged installer shows the damaged-installation
# message and waits; the watcher must see that window, and end the tree.
note "control: the watcher sees the box of /Q"
rm -f "$WORK/watch.txt"
(cd "$dir" && wine64 "$TEST_PROGRAMS/window_watcher.exe" "$(win_path "$WORK/watch.txt")" 8000 \
  "$(win_path "$dir/QvDamaged.exe")" /Q) || fail "control: window_watcher.exe could not run the program"
grep -q '^window .*#32770' "$WORK/watch.txt" || fail "control: the watcher did not see the message box: $(cat "$WORK/watch.txt")"
expect_eq "$(tail -n 1 "$WORK/watch.txt")" timeout "control: the last line of the watcher's report"

# --- Install.exe
note "fresh installation"
watched fresh "$dir/QvUnattended.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 0 "fresh: the exit code"
expect_log fresh 0 'command line: ' 'setup folder ' 'installation folder C:\\Program Files\\QV Unattended\\' \
  'file written: C:\\Program Files\\QV Unattended\\readme\.txt' 'registry value: Software\\Quorvel Demo' \
  'uninstall entry .*QuietUninstallString = "C:\\Program Files\\QV Unattended\\uninstall\.exe" /UNATTENDED'
cmp "$dir/program/readme.txt" "$inst/readme.txt" || fail "fresh: readme.txt not installed"

note "again, over the installation: the copy task's question gets its unattended answer"
printf 'changed by the user\r\n' >"$inst/docs/setup-readme.txt"
watched again "$dir/QvUnattended.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 0 "again: the exit code"
expect_log again 0 'question replace C:\\Program Files\\QV Unattended\\docs\\setup-readme\.txt.*unattended answer: No'
expect_eq "$(tr -d '\r' <"$inst/docs/setup-readme.txt")" "changed by the user" "again: the existing file stays"

note "the same with /Q: the copy-file question would wait (not run here); /SUPPRESSMSGBOXES is unattended"
watched suppress "$dir/QvUnattended.exe" /SUPPRESSMSGBOXES "$(logarg)"
expect_eq "$CODE" 0 "suppress: the exit code"
expect_log suppress 0 'unattended: every question'

note "damaged installer"
watched damaged "$dir/QvDamaged.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 2 "damaged: the exit code"
expect_log damaged 2 'unattended answer: OK'

note "the program running"
wine64 "$TEST_PROGRAMS/hold_mutex.exe" "$MUTEX" >/dev/null 2>&1 &
holder=$!
on_exit "kill $holder"
sleep 2
watched running "$dir/QvUnattended.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 4 "running: the exit code"
expect_log running 4 'unattended answer: Cancel'
watched running-go-on "$dir/QvUnattended.exe" /UNATTENDED /IGNORERUNNING "$(logarg)"
expect_eq "$CODE" 0 "running with /IGNORERUNNING: the exit code"
expect_log running-go-on 0 'unattended answer: OK \(/IGNORERUNNING\)'
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

note "a program file held open"
wine64 "$TEST_PROGRAMS/hold_file.exe" "${I}readme.txt" 120000 >"$WORK/holder.out" 2>/dev/null &
holder=$!
on_exit "kill $holder"
for _ in $(seq 100); do grep -q held "$WORK/holder.out" 2>/dev/null && break; sleep 0.2; done
grep -q held "$WORK/holder.out" || fail "hold_file.exe did not open readme.txt"
watched held "$dir/QvUnattended.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 3 "held: the exit code"
expect_log held 3 'file not written: C:\\Program Files\\QV Unattended\\readme\.txt'
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

note "a folder on the command line"
watched dir-good "$dir/QvUnattended.exe" /VERYSILENT "/DIR=${D%\\}" "$(logarg)"
expect_eq "$CODE" 0 "/DIR=: the exit code"
[ -f "$(host_path "${D}readme.txt")" ] || fail "/DIR=: not installed into $D"
expect_log dir-good 0 "installation folder C:\\\\QV Unattended Dir\\\\"
for refused in 'C:\' 'C:\windows\QV' 'C:\QV|x' 'relative\..\..\..'; do
  watched "dir $refused" "$dir/QvUnattended.exe" /UNATTENDED "/D=$refused" "$(logarg)"
  expect_eq "$CODE" 10 "/D=$refused: the exit code"
  expect_log "dir $refused" 10 'installation folder refused: '
done
watched "P refused" "$dir/QvUnattended.exe" /UNATTENDED '/P:C:\windows' "$(logarg)"
expect_eq "$CODE" 10 "/P:C:\\windows: the exit code"
# A macro in the wrong case stays in the path, which would then count from
# the current folder: /Q refuses it too, and nothing lands beside the installer.
watched "Q relative" "$dir/QvUnattended.exe" /Q '/P:%programfiles%QV Relative' "$(logarg)"
expect_eq "$CODE" 10 "/Q /P:%programfiles%...: the exit code"
expect_log "Q relative" 10 'installation folder refused: not a full path'
[ ! -e "$dir/%programfiles%QV Relative" ] || fail "/Q /P:%programfiles%...: installed into the current folder"

note "a bad switch, and the synonyms together"
watched bad-switch "$dir/QvUnattended.exe" /UNATTENDED /X:1 /LOGFILE=x "$(logarg)"
expect_eq "$CODE" 0 "bad switch: the exit code"
expect_log bad-switch 0 'ignored arguments: /X:1 /LOGFILE=x'
watched synonyms "$dir/QvUnattended.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART "$(logarg)" "/D=${I%\\}"
expect_eq "$CODE" 0 "synonyms: the exit code"

note "a restart owed: not asked, its own code"
watched reboot "$reboot/QvReboot.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 3010 "reboot: the exit code"
expect_log reboot 3010 'restart needed \(Task\.Reboot\): not asked'

note "no /LOG: the log in the temporary folder"
temp_log=$(wine_text cmd /c echo %TEMP%)\\QvUnattended.log
rm -f "$(host_path "$temp_log")"
watched default-log "$dir/QvUnattended.exe" /UNATTENDED
expect_eq "$CODE" 0 "default log: the exit code"
LOG_FILE=$(host_path "$temp_log") expect_log default-log 0

# --- Uninstall.exe
note "the uninstaller: uninstall.dat missing"
mkdir -p "$WORK/lonely"
cp "$inst/Uninstall.exe" "$WORK/lonely/Uninstall.exe"
watched uninstall-no-data "$WORK/lonely/Uninstall.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 2 "uninstall without uninstall.dat: the exit code"
expect_log uninstall-no-data 2

# --- A package manager's view
note "package manager: one new entry, and its quiet uninstall"
watched uninstall "${I}Uninstall.exe" /UNATTENDED "$(logarg)"
[ "$CODE" = 0 ] || { cat "$LOG" >&2; fail "the uninstaller before the detection test: exit code $CODE"; }
expect_log uninstall 0 'working copy .* removes C:\\Program Files\\QV Unattended\\' 'working copy done: 0'
expect_eq "$(reg_values "$UNINSTALL_KEY")" "<missing>" "the uninstall entry after the uninstaller"
[ ! -e "$inst/readme.txt" ] || fail "the installation before the detection test was not removed"
entries() { wine_text reg query "$UNINSTALL_ROOT" | { grep -i '\\Uninstall\\' || true; } | sort; }
entries >"$WORK/before.txt"
watched detect "$dir/QvUnattended.exe" /UNATTENDED "$(logarg)"
expect_eq "$CODE" 0 "detect: the exit code"
entries >"$WORK/after.txt"
new=$(comm -13 "$WORK/before.txt" "$WORK/after.txt")
expect_eq "$(printf '%s\n' "$new" | grep -c .)" 1 "new uninstall entries"
[[ ${new,,} == *"${GUID,,}" ]] || fail "the new entry is not $GUID: $new"
values=$(reg_values "$UNINSTALL_KEY")
value() { printf '%s\n' "$values" | sed -n "s/^$1=//p"; }
# The builder's manifest for this installer names the same version and entry.
mkdir -p "$WORK/manifest"
qvbuild manifest --winget --installer "$dir/QvUnattended.exe" --setup "$dir/setup" --out "$WORK/manifest" \
  --url https://example.org/QvUnattended.exe --quiet || fail "qvbuild manifest"
manifest=$(ls "$WORK"/manifest/*.installer.yaml)
expect_eq "$(value DisplayVersion)" "$(sed -n "s/^PackageVersion: '\(.*\)'$/\1/p" "$manifest")" \
  "DisplayVersion against the manifest's PackageVersion"
expect_eq "$GUID" "$(sed -n "s/^ProductCode: '\(.*\)'$/\1/p" "$manifest")" "the entry's key name against the manifest's ProductCode"
expect_eq "$(value DisplayVersion)" "$(ini_value "$ini" Info Version)" "DisplayVersion"
expect_eq "$(value Publisher)" "$(ini_value "$ini" Info Author)" "Publisher"
expect_eq "$(value InstallLocation)" "$I" "InstallLocation"
expect_eq "$(value UninstallString)" "\"${I}uninstall.exe\"" "UninstallString"
expect_eq "$(value QuietUninstallString)" "\"${I}uninstall.exe\" /UNATTENDED" "QuietUninstallString"
expect_eq "$(value NoModify)" 0x1 "NoModify"
expect_eq "$(value NoRepair)" 0x1 "NoRepair"
size=$(value EstimatedSize)
[[ $size =~ ^0x[0-9a-f]+$ ]] && [ $((size)) -ge 1 ] || fail "EstimatedSize: $size"
# The quiet command as a package manager runs it: split at its quotes.
quiet=$(value QuietUninstallString)
program=${quiet#\"}
program=${program%%\"*}
args=${quiet##*\" }
watched quiet-uninstall "$program" "$args" "$(logarg)"
expect_eq "$CODE" 0 "the quiet uninstall: the exit code"
expect_log quiet-uninstall 0 'command line: '
[ ! -e "$inst/readme.txt" ] || fail "the quiet uninstall left readme.txt"
expect_eq "$(reg_values "$UNINSTALL_KEY")" "<missing>" "the uninstall entry after the quiet uninstall"
echo "PASS"
