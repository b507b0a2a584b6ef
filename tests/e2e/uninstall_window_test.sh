#!/usr/bin/env bash
# The uninstaller through its window, on installations made by the builder
# from examples/ and installed through the wizard. Each case installs, leaves a file of the user's in the installation folder, removes the
# installation through window 6 driven by control number, and compares the
# prefix's files and registry with the state before the installation: only the
# user's file may stay, and only without "delete all".
#
# Cases (one line each): name, "delete all" ticked, extras:
#   programs     a before- and an after-program (both installed program files,
#                the second in a subfolder) run, in order, the first while the
#                installation is there and the second when it is gone; the
#                after-program stays until it has run, "delete all" or not
#   component    a component registered with regsvr32 at installation is
#                unregistered (its mark file is gone) and deleted
#   association  a file association made by a user task is taken away
# Then the running-program warning: while Settings.ProgExe runs, OK shows
# the Mutex text in the status line; Cancel stops with exit code 4 and nothing
# removed; once the program has ended, OK removes.
source "$(dirname "$0")/wizard_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

CASES=(
  "keep 0 -"
  "all 1 -"
  "programs 1 programs"
  "component 0 component,association"
)

run_case() {
  local name=$1 delete_all=$2 extras=$3 number=$4
  local guid prog I S dir ini inst steps n
  guid=$(printf '{0E2E5111-0016-4C1A-9E00-51E2E00016%02d}' "$number")
  prog="QV Uninstall Window $name"
  I="C:\\QV Uninstall Window $name\\"
  S="$PROGRAMS_MENU\\$prog\\"
  inst=$(host_path "$I")
  note "case $name: delete all $delete_all, extras $extras"
  forget_setup_folders "$guid"
  dir=$(copy_example "window-$name")
  ini=$dir/setup/setup.ini
  ini_set "$ini" Info GUID "$guid"
  ini_set "$ini" Settings DefaultDir "${I%\\}"
  ini_set "$ini" StartMenue DefaultDir "$prog"
  ini_set "$ini" StartMenue ProgLink "$prog"
  ini_set "$ini" Task Desktop 1
  ini_set "$ini" Task StartMenu 1
  ini_set "$ini" Task NoUninstall 0
  # The example's registry value under a key of this case's own.
  ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$prog|InstallDir|%InstallDir%"
  n=4
  if [[ $extras == *programs* ]]; then
    gui_copy "$TEST_PROGRAMS/uninstall_probe.exe" "$dir/program/before.exe"
    mkdir -p "$dir/program/tools"
    gui_copy "$TEST_PROGRAMS/uninstall_probe.exe" "$dir/program/tools/after.exe"
    ini_set "$ini" UserTask Uninst1Prog 'before.exe'
    ini_set "$ini" UserTask Uninst1Param 'before readme.txt'
    ini_set "$ini" UserTask Uninst2Prog 'tools\after.exe'
    ini_set "$ini" UserTask Uninst2Param 'after ..\readme.txt'
  fi
  if [[ $extras == *component* ]]; then
    cp "$TEST_PROGRAMS/register_mark.dll" "$dir/program/register_mark.dll"
    n=$((n + 1))
    ini_set "$ini" UserTask "Task$n" '9|%ProgDir%|register_mark.dll|1'
  fi
  if [[ $extras == *association* ]]; then
    n=$((n + 1))
    ini_set "$ini" UserTask "Task$n" '10|readme.txt|qvuw|QV Uninstall Window Document|-1||'
  fi
  ini_set "$ini" UserTask Number "$n"
  build_installer "$dir" QvUninstallWindow.exe

  on_exit "rm -rf '$inst' '$(host_path "$S")' '$(host_path "$DESKTOP\\$prog.lnk")'"
  on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$guid]
[-HKEY_CURRENT_USER\\Software\\$prog]
[-HKEY_CLASSES_ROOT\\.qvuw]
[-HKEY_CLASSES_ROOT\\qvuw_auto_file]
[-HKEY_CLASSES_ROOT\\Applications\\readme.txt]
[-HKEY_LOCAL_MACHINE\\Software\\Classes\\readme.txt]'"
  forget_empty_installer_key
  snapshot_files "$WORK/files-before"
  snapshot_registry "$WORK/registry-before"

  wizard "$dir/QvUninstallWindow.exe" "${TO_INSTALL_PAGE[@]}" "${INSTALL_STEPS[@]}" "click:$FINISH"
  for f in Uninstall.exe uninstall.dat readme.txt docs/manual.txt; do
    [ -f "$inst/$f" ] || fail "not installed: $f"
  done
  [ -f "$(host_path "$S$prog.lnk")" ] || fail "no program link in the start menu"
  [ "$(reg_values "HKCU\\Software\\$prog")" != "<missing>" ] || fail "no registry value of the user task"
  if [[ $extras == *component* ]]; then
    [ -f "$inst/register_mark.dll.registered" ] || fail "the component was not registered"
  fi
  if [[ $extras == *association* ]]; then
    reg_key_exists 'HKCR\.qvuw' || fail "no association of .qvuw"
  fi
  echo "mine" >"$inst/notes.txt"

  steps=("window:$U_WINDOW" "text:$U_PROGRAM:$prog" "checked:$U_DELETE_ALL:0" "shown:$U_PROGRESS:0" "shown:$U_READY:0")
  [ "$delete_all" = 1 ] && steps+=("check:$U_DELETE_ALL:1")
  steps+=("click:$U_OK" "shown:$U_READY:1" "shown:$U_OK:0" "shown:$U_CANCEL:0" "shown:$U_PROGRESS:1"
    "text:$U_STATUS:Uninstalling completed." "click:$U_READY")
  export QV_UNINSTALL_LOG
  QV_UNINSTALL_LOG=$(win_path "$WORK/programs-$name.log")
  uninstall_window "$I" 0 "${steps[@]}"

  if [[ $extras == *programs* ]]; then
    expect_eq "$(tr -d '\r' <"$WORK/programs-$name.log")" $'before readme.txt=1\nafter ..\\readme.txt=0' \
      "the before- and after-program's runs"
  fi
  wait_gone "$inst/Uninstall.exe"
  if [ "$delete_all" = 1 ]; then
    wait_gone "$inst"
  else
    expect_only_user_file "$inst"
  fi
  expect_record_keys_left "HKCU\\Software\\$prog"
  expect_prefix_as_before "case $name"
  expect_no_setup_folder "$guid"
}

# Arguments name the cases to run (all when none; "running" for the section
# below), to repeat one while looking into it.
run_named_cases "$@"
if [ $# -gt 0 ] && [[ " $* " != *" running "* ]]; then
  echo "PASS"
  exit 0
fi

note "the program runs: the warning in the window, Cancel stops with nothing removed, OK goes on once it ended"
GUID='{0E2E5111-0016-4C1A-9E00-51E2E0001699}'
I='C:\QvUninstallWindowRunning\'
inst=$(host_path "$I")
dir=$(example_at window-running "$GUID" "$I")
ini_set "$dir/setup/setup.ini" Settings ProgExe run_until_stopped.exe
ini_set "$dir/setup/setup.ini" UserTask Number 0
build_installer "$dir" QvUninstallWindowRunning.exe
on_exit "rm -rf '$inst'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]'"
run_installer "$dir/QvUninstallWindowRunning.exe" /Q || fail "Install.exe /Q exited with $?"
wine64 "$TEST_PROGRAMS/run_until_stopped.exe" &
RUNNER=$!
on_exit "kill $RUNNER"
sleep 2
uninstall_window "$I" 4 "window:$U_WINDOW" "click:$U_OK" "sleep:500" "print:$U_STATUS" "click:$U_CANCEL"
# The installation's Mutex text, "|" a line break.
mutex=$(ini_value "$inst/uninstall.dat" Language Mutex)
[ -n "$mutex" ] || fail "no Mutex text in uninstall.dat"
expect_eq "$(tr -d '\r' <"$WORK/wizard.out" | grep -v '^exit=')" "75=${mutex//|/$'\n'}" "the warning in the status line"
for f in readme.txt Uninstall.exe uninstall.dat; do
  [ -f "$inst/$f" ] || fail "$f was removed while the program ran"
done
# The program ends while the warning shows: OK then checks again and removes.
rm -f "$WORK/wizard.out"
uninstall_window "$I" 0 "window:$U_WINDOW" "click:$U_OK" "sleep:500" "print:$U_STATUS" "sleep:5000" "click:$U_OK" \
  "shown:$U_READY:1" "text:$U_STATUS:Uninstalling completed." "click:$U_READY" &
USER_RUN=$!
for i in $(seq 100); do
  grep -q "^75=${mutex%%|*}" "$WORK/wizard.out" 2>/dev/null && break
  sleep 0.1
done
kill "$RUNNER" 2>/dev/null || true
wait "$RUNNER" 2>/dev/null || true
wait "$USER_RUN" || fail "the uninstallation after the program ended"
grep -q "^75=${mutex%%|*}" "$WORK/wizard.out" || fail "no warning while the program ran"
wait_gone "$inst"
echo "PASS"
