#!/usr/bin/env bash
# Rollback of a failed installation over an earlier one. Version 1 of a
# program is installed silently; version 2 (other contents, 400 more files, a
# start-menu folder of its own, a new registry key, the uninstall entry's
# version) then fails at one point of its copy, and the prefix's files (with
# their contents) and registry must be exactly as version 1 left them, with
# the installer's exit code and the log line of the rollback:
#   held      a file of version 1 that version 2 replaces is held open by
#             another program (no sharing): exit 3
#   full      the installation folder lies on a small drive and a file of
#             version 2 does not fit: exit 3
#   cancel    the wizard's Cancel during the copy: exit 6
#   killed    the installer is killed while it waits in its user tasks (after
#             the copy, the links and the registry values); the next run of
#             the installer (a wizard cancelled on its first page) undoes it
#   uninstall as killed, but the next run is the uninstaller (silent): it
#             undoes the killed installation first, then removes version 1,
#             and the prefix is as before version 1
#   off       Settings.Rollback = 0: the held file fails as before, and what
#             was written stays (version 2's files are there)
#   renamable a file held by a program that lets it be renamed (as a running
#             program image) is moved aside and replaced at once: exit 0
source "$(dirname "$0")/wizard_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note "start"
note_shell_folders

GUID='{0E2E5111-F027-4C1A-9E00-51E2E000F027}'
MENU1='QV Rollback'
MENU2='QV Rollback Two'
LOG=$WORK/run.log

CASES=(
  "held"
  "full"
  "cancel"
  "killed"
  "uninstall"
  "off"
  "renamable"
)

# The two versions, built once. Version 2 writes its own start-menu folder
# and registry key, so a rollback has something to take away there too.
v1=$(copy_example v1)
ini=$v1/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir 'C:\QvRollback'
ini_set "$ini" Task Desktop 0
ini_set "$ini" Task StartMenu 1
ini_set "$ini" StartMenue DefaultDir "$MENU1"
ini_set "$ini" StartMenue ProgLink "$MENU1"
ini_set "$ini" UserTask Task2 "6|2147483649|Software\\QV Rollback|InstallDir|%InstallDir%"
build_installer "$v1" QvRollback1.exe

v2=$WORK/v2
cp -a "$v1" "$v2"
rm -f "$v2/QvRollback1.exe"
ini=$v2/setup/setup.ini
ini_set "$ini" Info Version 2.0
ini_set "$ini" StartMenue DefaultDir "$MENU2"
ini_set "$ini" UserTask Task4 "5|setup-readme-2.txt|readme.txt|%InstallDir%docs\\"
ini_set "$ini" UserTask Task5 "6|2147483649|Software\\QV Rollback New|Version|2.0"
ini_set "$ini" UserTask Number 5
printf 'version 2 of the readme\r\n' >"$v2/program/readme.txt"
printf 'version 2 of the manual\r\n' >"$v2/program/docs/manual.txt"
mkdir -p "$v2/program/bulk" "$v2/program/new"
printf 'new in version 2\r\n' >"$v2/program/new/new.txt"
# Many files, first in the package's order: the copy takes long enough for
# the wizard's Cancel to come during it, and the rollback has much to remove.
python3 - "$v2/program/bulk" <<'PY'
import os, sys
for i in range(400):
    with open(os.path.join(sys.argv[1], 'f%03d.txt' % i), 'w') as f:
        f.write(('file %d of the bulk\n' % i) * 64)
PY
build_installer "$v2" QvRollback2.exe
# Version 2 with a copy over version 1's docs\setup-readme.txt: even with /Q
# the copy-file dialog asks, and the installer waits there to be killed.
v2wait=$WORK/v2wait
cp -a "$v2" "$v2wait"
rm -rf "$v2wait/QvRollback2.exe" "$v2wait/program/bulk"
ini_set "$v2wait/setup/setup.ini" UserTask Task6 "5|setup-readme.txt|readme.txt|%InstallDir%docs\\"
ini_set "$v2wait/setup/setup.ini" UserTask Number 6
build_installer "$v2wait" QvRollback2Wait.exe
v2off=$WORK/v2off
cp -a "$v2" "$v2off"
rm -rf "$v2off/QvRollback2.exe" "$v2off/program/bulk"
ini_set "$v2off/setup/setup.ini" Settings Rollback 0
build_installer "$v2off" QvRollback2Off.exe

on_exit release

# forget FOLDER: the installation in FOLDER (a host path) and what it wrote
# elsewhere are taken away.
forget() {
  rm -rf "$1" "$(host_path "$PROGRAMS_MENU\\$MENU1")" "$(host_path "$PROGRAMS_MENU\\$MENU2")"
  reg_import "[-HKEY_CURRENT_USER\\Software\\QV Rollback]
[-HKEY_CURRENT_USER\\Software\\QV Rollback New]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]
[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]"
}
on_exit "forget '$(host_path 'C:\QvRollback\')'"

# snapshot NAME FOLDER: the prefix's files and registry, and the contents of
# the installation FOLDER (a host path) and of the start-menu folders.
snapshot() {
  snapshot_files "$WORK/files-$1"
  snapshot_registry "$WORK/registry-$1"
  (cd "$2" && find . -type f -exec md5sum {} + | sort -k2) >"$WORK/contents-$1"
  (cd "$(host_path "$PROGRAMS_MENU")" && { find "$MENU1" "$MENU2" 2>/dev/null || true; } | sort) >>"$WORK/contents-$1"
}
expect_as_before() {
  snapshot after "$2"
  expect_same_snapshot "$WORK/files-before" "$WORK/files-after" "$1: files"
  expect_same_snapshot "$WORK/registry-before" "$WORK/registry-after" "$1: registry"
  expect_same_snapshot "$WORK/contents-before" "$WORK/contents-after" "$1: contents of the installation"
}
expect_log() {
  grep -q -- "$2" "$LOG" || { tr -d '\r' <"$LOG" | tail -20 >&2; fail "$1: no log line \"$2\""; }
}

# install_v1 FOLDER HOST: version 1 into FOLDER (a Windows path; HOST is its
# host path), then the snapshot.
install_v1() {
  forget "$2"
  local code=0
  run_installer "$v1/QvRollback1.exe" /Q "/DIR=$1" || code=$?
  expect_eq "$code" 0 "version 1's installation"
  [ -f "$2/uninstall.dat" ] || fail "version 1 wrote no uninstall.dat"
  snapshot before "$2"
}

# kill_in_user_tasks HOST: version 2 (silent) is killed while it waits for
# the copy-file dialog in its user tasks, after the copy into HOST, the links
# and its registry values; the journal stays.
kill_in_user_tasks() {
  wine64 "$v2wait/QvRollback2Wait.exe" /Q >/dev/null 2>&1 &
  local installer=$! i
  # The new registry key is written by the user task just before the copy
  # that waits for its answer.
  for i in $(seq 150); do
    reg_key_exists 'HKCU\Software\QV Rollback New' && break
    sleep 0.2
  done
  reg_key_exists 'HKCU\Software\QV Rollback New' || fail "version 2 did not get to its user tasks"
  sleep 1
  kill -9 "$installer"
  wait "$installer" 2>/dev/null || true
  [ -f "$1/~QvRollback/journal.dat" ] || fail "the killed installation left no journal"
  [ -f "$1/new/new.txt" ] || fail "version 2 had not been copied before the kill"
}

logarg() { printf '/LOG=%s' "$(win_path "$LOG")"; }

run_case() {
  local name=$1 I='C:\QvRollback\' code=0 inst
  inst=$(host_path "$I")
  rm -f "$LOG"
  note "case $name"
  case $name in
    held)
      install_v1 "$I" "$inst"
      hold "${I}docs\\manual.txt"
      run_installer "$v2/QvRollback2.exe" /Q "$(logarg)" || code=$?
      release
      expect_eq "$code" 3 "$name: exit code"
      expect_log "$name" 'rollback done: .* 0 not put back'
      expect_as_before "$name" "$inst"
      ;;
    full)
      if ! small_drive 2m; then
        echo "SKIP case $name: a small tmpfs cannot be mounted here ($(cat "$WORK/mount.log"))"
        return 0
      fi
      local disk=$SMALL_DISK
      I="$SMALL_DRIVE:\\QvRollback\\"
      # Version 2 without its bulk (it would not fit before the large file),
      # with a file larger than the drive.
      local v2full=$WORK/v2full
      rm -rf "$v2full"
      cp -a "$v2" "$v2full"
      rm -rf "$v2full/program/bulk" "$v2full/QvRollback2.exe"
      head -c $((3 * 1024 * 1024)) /dev/zero >"$v2full/program/new/large.bin"
      build_installer "$v2full" QvRollback2Full.exe
      install_v1 "$I" "$disk/QvRollback"
      run_installer "$v2full/QvRollback2Full.exe" /Q "/DIR=$I" "$(logarg)" || code=$?
      expect_eq "$code" 3 "$name: exit code"
      expect_log "$name" 'rollback done: .* 0 not put back'
      expect_as_before "$name" "$disk/QvRollback"
      forget "$disk/QvRollback"
      ;;
    cancel)
      install_v1 "$I" "$inst"
      WIZARD_EXIT=6 wizard "$v2/QvRollback2.exe" "${TO_INSTALL_PAGE[@]}" "click:$INSTALL" "shown:37:1" \
        "click:$CANCEL"
      expect_as_before "$name" "$inst"
      ;;
    killed)
      install_v1 "$I" "$inst"
      kill_in_user_tasks "$inst"
      WIZARD_EXIT=6 installer_with_user "$v2/QvRollback2.exe" "$(logarg)" -- window:1 page:1 "click:$CANCEL"
      expect_log "$name" 'interrupted installation undone: .* 0 not put back'
      expect_as_before "$name" "$inst"
      ;;
    uninstall)
      forget "$inst"
      forget_empty_installer_key
      snapshot_files "$WORK/files-before"
      snapshot_registry "$WORK/registry-before"
      run_installer "$v1/QvRollback1.exe" /Q || fail "version 1's installation exited with $?"
      kill_in_user_tasks "$inst"
      run_uninstaller "$I" /Q "$(logarg)" || fail "$name: the uninstaller exited with $?"
      wait_gone "$inst"
      expect_log "$name" 'interrupted installation undone: .* 0 not put back'
      # The uninstaller leaves the key of version 1's registry record, empty.
      expect_record_keys_left 'HKCU\Software\QV Rollback'
      expect_prefix_as_before "$name"
      ;;
    off)
      install_v1 "$I" "$inst"
      hold "${I}docs\\manual.txt"
      run_installer "$v2off/QvRollback2Off.exe" /Q "$(logarg)" || code=$?
      release
      expect_eq "$code" 3 "$name: exit code"
      grep -q 'rollback' "$LOG" && fail "$name: a rollback with Settings.Rollback = 0"
      expect_eq "$(tr -d '\r' <"$inst/readme.txt")" "version 2 of the readme" "$name: what was written stays"
      [ -f "$inst/new/new.txt" ] || fail "$name: version 2's new file is not there"
      [ ! -e "$inst/~QvRollback" ] || fail "$name: the kept-aside folder stayed"
      ;;
    renamable)
      install_v1 "$I" "$inst"
      hold "${I}readme.txt" rename
      run_installer "$v2/QvRollback2.exe" /Q "$(logarg)" || code=$?
      expect_eq "$code" 0 "$name: exit code"
      expect_eq "$(tr -d '\r' <"$inst/readme.txt")" "version 2 of the readme" "$name: the held file was replaced"
      expect_log "$name" 'kept aside (moved): .*readme.txt'
      release
      ;;
  esac
}

run_named_cases "$@"
echo "PASS"
