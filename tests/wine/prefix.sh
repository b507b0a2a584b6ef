#!/usr/bin/env bash
# prefix.sh setup|cleanup|run RUN_DIR [command...]
#   setup:   make a private WINEPREFIX under RUN_DIR and start Xvfb on a free display
#   run:     run the command with that prefix and display
#   cleanup: stop this prefix's wineserver and this Xvfb, then remove RUN_DIR
set -euo pipefail
action=$1 run_dir=$2; shift 2
env_file=$run_dir/env

start_xvfb() {
  local n
  for n in $(seq 90 190); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >"$run_dir/xvfb.log" 2>&1 &
    echo $! >"$run_dir/xvfb.pid"
    for _ in $(seq 50); do
      [ -e /tmp/.X11-unix/X$n ] && { echo ":$n"; return 0; }
      kill -0 "$(cat "$run_dir/xvfb.pid")" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "prefix.sh: no free display for Xvfb" >&2
  return 1
}

case $action in
setup)
  if [ -f "$env_file" ]; then bash "$0" cleanup "$run_dir" || true; fi
  rm -rf "$run_dir"; mkdir -p "$run_dir"
  display=$(start_xvfb)
  cat >"$env_file" <<ENV
export PATH="/usr/lib/wine:$PATH"
export WINEPREFIX="$run_dir/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=$display
ENV
  # shellcheck disable=SC1090
  . "$env_file"
  wineboot -i >"$run_dir/wineboot.log" 2>&1 || { cat "$run_dir/wineboot.log" >&2; exit 1; }
  # Xvfb runs no window manager: unmanaged windows spare every hide and
  # destroy the 2-second wait for a manager that never answers.
  wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$run_dir/wineboot.log" 2>&1 || true
  wineserver -w
  # The user's shell folders (Desktop, Documents, ...) are links to the host's
  # home folder: make them folders of the prefix, so that links and files the
  # tests create stay inside the prefix.
  find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l 2>/dev/null | while read -r link; do
    rm -f "$link" && mkdir -p "$link"
  done
  # A persistent server and the prefix's system processes (services, device
  # manager, ...) started here, with their output in a log: started by the
  # first test instead, they would inherit that test's output pipe and ctest
  # would wait for it until the timeout.
  wineserver -p >>"$run_dir/wineserver.log" 2>&1 </dev/null
  wine64 cmd /c exit >>"$run_dir/wineboot.log" 2>&1 </dev/null || true
  echo "wine prefix ready: $WINEPREFIX on display $DISPLAY"
  ;;
run)
  [ -f "$env_file" ] || { echo "prefix.sh: fixture not set up ($env_file)" >&2; exit 1; }
  # shellcheck disable=SC1090
  . "$env_file"
  exec "$@"
  ;;
cleanup)
  if [ -f "$env_file" ]; then
    # shellcheck disable=SC1090
    . "$env_file"
    wineserver -k 2>/dev/null || true
  fi
  if [ -f "$run_dir/xvfb.pid" ]; then kill "$(cat "$run_dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -rf "$run_dir"
  ;;
*) echo "usage: prefix.sh setup|cleanup|run RUN_DIR [command...]" >&2; exit 2 ;;
esac
