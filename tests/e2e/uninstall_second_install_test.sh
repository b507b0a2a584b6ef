#!/usr/bin/env bash
# A second installation over the first, then one uninstall. The installer is
# made by the builder from examples/; the first installation is silent (/Q),
# the second goes into the same folder, silently or through the wizard. Its
# user task that copies readme.txt finds the copy of the first installation
# there, so the copy-file dialog (window 4) asks even with /Q: the test answers
# it by control number and checks the answer's effect on the copy, which the
# user changed in between. The second installation must describe the same
# installation in uninstall.dat as the first (no record lost, none twice).
# Then the uninstaller runs once, silently, as the system would start it (the
# registry's uninstall command, or the start-menu link "Uninstall"), and the
# prefix's files and registry are compared with the state before the first
# installation: only the user's own file stays (no "delete all" with /Q).
#
# Cases (one line each): name, the second installation (silent or wizard),
# the answer to the copy-file dialog (yes or no), the uninstaller started by
# (registry or link), the desktop icon ticked on the wizard's settings page
# (1, as setup.ini offers it; 0: declined the second time, so the second
# installation makes none and records none, and the first one's link must go
# all the same).
source "$(dirname "$0")/wizard_common.sh"
source "$(dirname "$0")/uninstall_common.sh"
note_shell_folders

CASES=(
  "silent silent yes registry 1"
  "wizard wizard no link 1"
  "nodesktop wizard yes registry 0"
)

CHANGED_BY_USER='changed by the user'

run_case() {
  local name=$1 second=$2 answer=$3 started_by=$4 desktop=$5 number=$6
  local guid prog I S dir ini inst data copy button program folder code
  guid=$(printf '{0E2E5111-0016-4C1A-9E00-51E2E00017%02d}' "$number")
  prog="QV Uninstall Second $name"
  I="C:\\Program Files\\$prog\\"
  S="$PROGRAMS_MENU\\$prog\\"
  inst=$(host_path "$I")
  note "case $name: second installation $second, replace answer $answer, uninstaller started by the $started_by"
  forget_setup_folders "$guid"
  dir=$(copy_example "second-$name")
  ini=$dir/setup/setup.ini
  ini_set "$ini" Info GUID "$guid"
  ini_set "$ini" Settings DefaultDir "%ProgramFiles%$prog"
  ini_set "$ini" StartMenue DefaultDir "$prog"
  ini_set "$ini" StartMenue ProgLink "$prog"
  ini_set "$ini" StartMenue Unistall 1
  ini_set "$ini" Task NoUninstall 0
  ini_set "$ini" Task Desktop 1
  ini_set "$ini" Task StartMenu 1
  # The example's registry value under a key of this case's own, and one under
  # HKEY_LOCAL_MACHINE as well.
  ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$prog|InstallDir|%InstallDir%"
  ini_set "$ini" UserTask Task5 "6|2147483650|Software\\$prog|Path|%InstallDir%"
  ini_set "$ini" UserTask Number 5
  if [ "$desktop" = 0 ]; then
    # The settings page offers the desktop icon for a program only.
    gui_copy "$TEST_PROGRAMS/exit_with_code.exe" "$dir/program/Demo.exe"
    ini_set "$ini" Settings ProgExe Demo.exe
  fi
  build_installer "$dir" QvUninstallSecond.exe

  on_exit "rm -rf '$inst' '$(host_path "$S")' '$(host_path "$DESKTOP\\$prog.lnk")'"
  on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid]
[-HKEY_CURRENT_USER\\Software\\Quorvel\\$guid]
[-HKEY_CURRENT_USER\\Software\\$prog]
[-HKEY_LOCAL_MACHINE\\Software\\$prog]'"
  forget_empty_installer_key
  snapshot_files "$WORK/files-before"
  snapshot_registry "$WORK/registry-before"

  note "first installation, silent"
  run_installer "$dir/QvUninstallSecond.exe" /Q || fail "the first Install.exe /Q exited with $?"
  data=$inst/uninstall.dat
  copy=$inst/docs/setup-readme.txt
  for f in Uninstall.exe uninstall.dat readme.txt settings.ini docs/manual.txt docs/setup-readme.txt; do
    [ -f "$inst/$f" ] || fail "not installed: $f"
  done
  [ -f "$(host_path "$DESKTOP\\$prog.lnk")" ] || fail "no desktop link"
  [ -f "$(host_path "${S}Documentation\\Manual.lnk")" ] || fail "no start-menu link in the subfolder"
  cp "$data" "$WORK/uninstall-first.dat"
  expect_eq "$(ini_value "$data" UserTask Number)" 4 "the first installation's uninstall records (the preference-file task makes none)"

  note "the user's own file, and the user's change to the copied file"
  echo "mine" >"$inst/notes.txt"
  printf '%s\r\n' "$CHANGED_BY_USER" >"$copy"

  button=$REPLACE_NO
  [ "$answer" = yes ] && button=$REPLACE_YES
  local ask=("window:$COPY_WINDOW" "text:$COPY_QUESTION:Replace the current file with this file version?"
    "click:$button")
  note "second installation, $second: the copy-file dialog answered $answer"
  if [ "$second" = silent ]; then
    installer_with_user "$dir/QvUninstallSecond.exe" /Q -- "${ask[@]}"
  else
    # The settings page offers the first installation's folder, taken from
    # setup.ini as before (a silent installation leaves no choices behind).
    local settings=("text:$PROG_DIR:${I%\\}" "text:$MENU_DIR:$prog\\" "checked:$DESKTOP_ICON:1")
    [ "$desktop" = 1 ] || settings+=("check:$DESKTOP_ICON:0")
    wizard "$dir/QvUninstallSecond.exe" window:1 page:1 "click:$NEXT" page:2 "click:$ACCEPT_YES" "click:$NEXT" page:3 \
      "${settings[@]}" "click:$NEXT" page:4 "click:$NEXT" page:5 \
      "click:$INSTALL" "${ask[@]}" "${INSTALL_STEPS[@]:1}" "click:$FINISH"
  fi
  if [ "$answer" = yes ]; then
    cmp -s "$copy" "$dir/setup/readme.txt" || fail "Yes did not replace the copied file with the setup's readme.txt"
  else
    expect_eq "$(tr -d '\r' <"$copy")" "$CHANGED_BY_USER" "the copied file after No"
  fi
  [ -f "$inst/notes.txt" ] || fail "the second installation removed the user's file"
  # The same package into the same folder: the same description of what to
  # remove, with no record lost or made twice; only a declined desktop icon
  # is no longer the second installation's own: it is carried forward from
  # the first one's as a record of its own (the last).
  local desktop_icon=$DESKTOP\\$prog.lnk
  tr -d '\r' <"$WORK/uninstall-first.dat" | sed "s/^DesktopIcon = .*/DesktopIcon = /" >"$WORK/uninstall-expected.dat"
  if [ "$desktop" = 0 ]; then
    desktop_icon=
    sed -i 's/^Number = 4$/Number = 5/' "$WORK/uninstall-expected.dat"
    printf 'Task5 = 0|%s\n' "$DESKTOP\\$prog.lnk" >>"$WORK/uninstall-expected.dat"
  fi
  expect_same_snapshot "$WORK/uninstall-expected.dat" \
    <(tr -d '\r' <"$data" | sed "s/^DesktopIcon = .*/DesktopIcon = /") \
    "uninstall.dat of the second installation differs from the first's"
  expect_eq "$(ini_value "$data" Settings DesktopIcon)" "$desktop_icon" "the desktop link recorded by the second installation"
  [ -f "$(host_path "$DESKTOP\\$prog.lnk")" ] || fail "the first installation's desktop link is gone"

  if [ "$started_by" = registry ]; then
    program=$(reg_values "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" |
      sed -n 's/^UninstallString=//p')
    # Quoted, for the blanks in the folder; the program is what the quotes hold.
    expect_eq "$program" "\"${I}uninstall.exe\"" "the registry's uninstall command"
    program=${program#\"}
    program=${program%\"}
    folder=$I
  else
    local link links
    link=$(ini_value "$data" StartMenu Uninstall)
    expect_eq "$link" "${S}Uninstall.lnk" "the uninstaller's start-menu link in uninstall.dat"
    links=$(wine_text "$TEST_PROGRAMS/show_links.exe" "$link")
    program=$(printf '%s\n' "$links" | sed -n 's/^.* -> target=\(.*\) args=.* dir=.* icon=.*$/\1/p')
    folder=$(printf '%s\n' "$links" | sed -n 's/^.* dir=\(.*\) icon=.*$/\1/p')
    expect_eq "$program" "${I}Uninstall.exe" "the start-menu link's target"
    folder=${folder%\\}\\
  fi

  note "one uninstall, silent, started as $program"
  code=0
  run_uninstall_command "$program" "$folder" /Q || code=$?
  expect_eq "$code" 0 "the uninstaller's exit code"
  wait_gone "$inst/Uninstall.exe"
  expect_only_user_file "$inst"

  note "the prefix as before the first installation, but for the user's file"
  expect_record_keys_left "HKCU\\Software\\$prog" "HKLM\\Software\\$prog"
  expect_prefix_as_before "case $name"
  expect_no_setup_folder "$guid"
}

# Arguments name the cases to run (all when none), to repeat one while
# looking into it.
run_named_cases "$@"
echo "PASS"
