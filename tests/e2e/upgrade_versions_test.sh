#!/usr/bin/env bash
# Installations over an earlier one, from two versions of one program that the
# builder makes from examples/: version 1.0 ships old.txt and plugins\old.dll,
# puts its start-menu links into the group "<prog> 1" and records a registry
# value InstallDir; version 2.0 ships new.txt instead, uses the group
# "<prog> 2" and records the value Home. Both set Settings.NoDowngrade = 1.
# Every installation is unattended (the copy task's existing file then needs
# no answer) with a log; each case ends with one silent uninstall, after
# which the prefix's files and registry must be as before the case's first
# installation.
#
#   upgrade    1.0, then 2.0: the files 2.0 no longer has are removed, the
#              links of 1.0 in its own group stay until the uninstall, which
#              removes both groups and both registry values
#   repair     1.0 twice: a file the user deleted is written again, and
#              uninstall.dat is the first one's
#   refused    2.0, then 1.0 (/Q, then the wizard): exit code 11, the
#              wizard's message, nothing changed
#   allowed    2.0, then 1.0 with /ALLOWDOWNGRADE: installed as a downgrade
#   restricted 1.0, its folder then open to everyone and a hostile record
#              planted in its uninstall.dat, then 2.0: only what the
#              uninstaller's restricted mode would remove is carried forward
#              (the earlier group and files, not the registry values), and
#              the log says so
source "$(dirname "$0")/wizard_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

GUID='{0E2E5111-0027-4C1A-9E00-51E2E0002701}'
PROG='QV Upgrade Versions'
I="C:\\Program Files\\$PROG\\"
S1="$PROGRAMS_MENU\\$PROG 1\\"
S2="$PROGRAMS_MENU\\$PROG 2\\"
inst=$(host_path "$I")
LOG=$WORK/install.log

CASES=(
  "upgrade"
  "repair"
  "refused"
  "allowed"
  "restricted"
)
RUN_KEY='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run'
HOSTILE="6|2147483649|Software\Microsoft\Windows\CurrentVersion\Run|QvUpgradeVictim"

# make_version VERSION GROUP VALUE FILES...: the installer of one version in
# $WORK/vVERSION/QvUpgrade.exe, with the program files FILES added to the
# example's.
make_version() {
  local version=$1 group=$2 value=$3 dir ini file
  shift 3
  dir=$(copy_example "v$version")
  ini=$dir/setup/setup.ini
  ini_set "$ini" Info Titel "$PROG"
  ini_set "$ini" Info Version "$version"
  ini_set "$ini" Info GUID "$GUID"
  ini_set "$ini" Settings DefaultDir "%ProgramFiles%$PROG"
  ini_set "$ini" Settings NoDowngrade 1
  ini_set "$ini" StartMenue DefaultDir "$group"
  ini_set "$ini" StartMenue ProgLink "$PROG"
  ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$PROG|$value|%InstallDir%"
  for file in "$@"; do
    mkdir -p "$(dirname "$dir/program/$file")"
    echo "$version: $file" >"$dir/program/$file"
  done
  build_installer "$dir" QvUpgrade.exe
  echo "$dir/QvUpgrade.exe"
}

# install EXE EXPECTED ARGS...: an unattended installation (with ARGS, or
# /UNATTENDED when none) and its log in $LOG.
install() {
  local exe=$1 expected=$2 code=0
  shift 2
  [ $# -gt 0 ] || set -- /UNATTENDED
  rm -f "$LOG"
  run_installer "$exe" "/LOG=$(win_path "$LOG")" "$@" || code=$?
  expect_eq "$code" "$expected" "the exit code of $exe $*"
}
expect_logged() { grep -qF -- "$1" "$LOG" || { cat "$LOG" >&2; fail "the log lacks: $1"; }; }
expect_file() { [ -f "$inst/$1" ] || fail "$2: $1 is missing"; }
expect_no_file() { [ ! -e "$inst/$1" ] || fail "$2: $1 is still there"; }

# One silent uninstall, then (the case's own step, when it has one) what
# stays by design is checked and taken away, then the prefix as before the
# case.
uninstall_all() {
  local code=0
  run_uninstaller "$I" /Q || code=$?
  expect_eq "$code" 0 "the uninstaller's exit code ($1)"
  wait_gone "$inst/Uninstall.exe"
  # The working copy removes the folder right after its uninstaller's file.
  local i
  for i in $(seq 50); do
    [ -e "$inst" ] || break
    sleep 0.2
  done
  [ ! -e "$inst" ] || fail "$1: the installation folder stays: $(cd "$inst" && find . | tr '\n' ' ')"
  [ -z "${2:-}" ] || "$2"
  # Both versions' registry values are gone; their key stays, as for every
  # registry record.
  expect_record_keys_left "HKCU\\Software\\$PROG"
  expect_prefix_as_before "$1"
}

note "the installers of versions 1.0 and 2.0"
V1=$(make_version 1.0 "$PROG 1" InstallDir old.txt plugins/old.dll)
V2=$(make_version 2.0 "$PROG 2" Home new.txt)

on_exit "rm -rf '$inst' '$(host_path "$S1")' '$(host_path "$S2")' '$(host_path "$DESKTOP\\$PROG.lnk")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$GUID]
[-HKEY_CURRENT_USER\\Software\\$PROG]
[$RUN_KEY]
\"QvUpgradeVictim\"=-'"
forget_setup_folders "$GUID"
forget_empty_installer_key
snapshot_files "$WORK/files-before"
snapshot_registry "$WORK/registry-before"

# After the restricted case's uninstall: the victim's value, which no
# uninstall.dat of this program may name, and the value of 1.0, which was not
# carried forward from the file others could change, both stay.
left_by_restricted() {
  expect_eq "$(reg_values "$RUN_KEY" | grep QvUpgradeVictim)" 'QvUpgradeVictim=C:\victim.exe' "the victim's value"
  expect_eq "$(reg_values "HKCU\\Software\\$PROG")" "InstallDir=$I" "what stays of 1.0's registry values"
  reg_import "[$RUN_KEY]
\"QvUpgradeVictim\"=-
[HKEY_CURRENT_USER\\Software\\$PROG]
\"InstallDir\"=-"
}

run_case() {
  local after_uninstall=
  case $1 in
    upgrade)
      install "$V1" 0
      expect_logged "no earlier installation of this program"
      for f in old.txt plugins/old.dll readme.txt; do expect_file "$f" "1.0"; done
      install "$V2" 0
      expect_logged "earlier installation in $I"
      expect_logged "upgrade from 1.0 to 2.0"
      expect_logged "not in this version: ${I}old.txt: removed"
      expect_no_file old.txt "the upgrade"
      expect_no_file plugins "the upgrade"
      expect_file new.txt "the upgrade"
      # The links of 1.0 stay until the uninstall; its group is recorded.
      [ -f "$(host_path "${S1}Documentation\\Manual.lnk")" ] || fail "the upgrade removed a link of 1.0"
      [ -f "$(host_path "${S2}Documentation\\Manual.lnk")" ] || fail "no link of 2.0"
      local tasks
      tasks=$(ini_group "$inst/uninstall.dat" UserTask)
      grep -qF " = 11|$S1" <<<"$tasks" || fail "the group of 1.0 is not carried forward: $tasks"
      grep -qF "|${S1}Documentation\\Manual.lnk" <<<"$tasks" || fail "the link of 1.0 is not carried forward: $tasks"
      grep -qF "6|2147483649|Software\\$PROG|InstallDir" <<<"$tasks" ||
        fail "the registry value of 1.0 is not carried forward: $tasks"
      ;;
    repair)
      install "$V1" 0
      cp "$inst/uninstall.dat" "$WORK/uninstall-first.dat"
      rm "$inst/docs/manual.txt"
      install "$V1" 0
      expect_logged "repair of 1.0"
      expect_file docs/manual.txt "the repair"
      expect_same_snapshot <(tr -d '\r' <"$WORK/uninstall-first.dat") <(tr -d '\r' <"$inst/uninstall.dat") \
        "uninstall.dat of the repair differs from the first installation's"
      ;;
    refused)
      install "$V2" 0
      snapshot_files "$WORK/files-2.0"
      snapshot_registry "$WORK/registry-2.0"
      note "/Q shows no window"
      install "$V1" 11 /Q
      expect_logged "downgrade from 2.0 to 1.0 refused"
      expect_logged "exit code 11: a newer version is installed; nothing was installed"
      note "the wizard says why and ends"
      wine64 "$TEST_PROGRAMS/answer_message_box.exe" "Newer Version Installed" 1 90000 >"$WORK/box.log" 2>&1 &
      local answerer=$! code=0
      run_installer "$V1" || code=$?
      wait "$answerer" || fail "the wizard showed no message (exit code $code)"
      expect_eq "$code" 11 "the wizard's exit code"
      grep -qF "A newer version of '$PROG' (2.0) is installed." "$WORK/box.log" ||
        fail "the message: $(cat "$WORK/box.log")"
      expect_no_setup_folder "$GUID"
      snapshot_files "$WORK/files-after"
      snapshot_registry "$WORK/registry-after"
      expect_same_snapshot "$WORK/files-2.0" "$WORK/files-after" "a refused downgrade changed files"
      expect_same_snapshot "$WORK/registry-2.0" "$WORK/registry-after" "a refused downgrade changed the registry"
      ;;
    allowed)
      install "$V2" 0
      install "$V1" 0 /UNATTENDED /ALLOWDOWNGRADE
      expect_logged "downgrade from 2.0 to 1.0 allowed (/ALLOWDOWNGRADE)"
      expect_no_file new.txt "the downgrade"
      expect_file old.txt "the downgrade"
      expect_file plugins/old.dll "the downgrade"
      ;;
    restricted)
      install "$V1" 0
      reg_import "[$RUN_KEY]
\"QvUpgradeVictim\"=\"C:\\\\victim.exe\""
      local data=$inst/uninstall.dat number
      number=$(($(ini_value "$data" UserTask Number) + 1))
      ini_set "$data" UserTask Number "$number"
      ini_set "$data" UserTask "Task$number" "$HOSTILE"
      chmod o+w "$inst"
      install "$V2" 0
      chmod o-w "$inst"
      expect_logged "earlier installation restricted: "
      expect_logged "not carried forward from the earlier uninstall.dat: $HOSTILE: left alone"
      expect_logged "not carried forward from the earlier uninstall.dat: 6|2147483649|Software\\$PROG|InstallDir: left alone"
      expect_logged "not in this version: ${I}old.txt: removed"
      local tasks
      tasks=$(ini_group "$data" UserTask)
      grep -qF " = 11|$S1" <<<"$tasks" || fail "the group of 1.0 is not carried forward: $tasks"
      ! grep -qF "QvUpgradeVictim" <<<"$tasks" || fail "the planted record is carried forward: $tasks"
      after_uninstall=left_by_restricted
      ;;
  esac
  note "$1: one uninstall"
  uninstall_all "$1" "$after_uninstall"
}

run_named_cases "$@"
echo "PASS"
