#!/usr/bin/env bash
# The after-setup program of a silent installation runs for /R:1 (the
# default) and /R:3, and not for /R:2; the installation itself is the same.
source "$(dirname "$0")/silent_common.sh"

GUID='{0E2E5111-0005-4C1A-9E00-51E2E0000005}'
dir=$(copy_example run-mode)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV Run Mode'
ini_set "$ini" StartMenue ProgLink ''
ini_set "$ini" Task StartMenu 0
ini_set "$ini" Task Desktop 0
ini_set "$ini" UserTask Number 0
ini_set "$ini" UserTask AfterParam 'ran'
add_probe_program "$dir"
build_installer "$dir" QvRunMode.exe

I='C:\Program Files\QV Run Mode\'
on_exit "rm -rf '$(host_path "$I")'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

for mode in 2 3; do
  note "/R:$mode"
  rm -rf "$(host_path "$I")" "$WORK/probe.txt"
  run_installer "$dir/QvRunMode.exe" /Q "/R:$mode" || fail "Install.exe /Q /R:$mode exited with $?"
  [ -f "$(host_path "${I}uninstall.dat")" ] || fail "/R:$mode: not installed"
  if [ $mode == 2 ]; then
    [ ! -e "$WORK/probe.txt" ] || fail "/R:2 ran the after-setup program"
  else
    grep -q ' ran' "$WORK/probe.txt" || fail "/R:3 did not run the after-setup program"
  fi
done
echo "PASS"
