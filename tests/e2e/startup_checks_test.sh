#!/usr/bin/env bash
# End to end: the start-up checks of a real Install.exe made by the builder
# from examples/, run under Wine as a silent installation (/Q /P:folder).
#   1. a before-setup program that ends with exit code 1 vetoes: nothing is
#      installed, the setup folder stays, and the installer's exit code is 5;
#   2. one that ends with 0 lets the installation go on; it ran in the setup
#      folder with its parameters and saw SetupExeDir;
#   3. a running copy (its mutex held by another program) brings the warning;
#      Cancel ends the installer with exit code 4 and removes the setup folder;
#   4. OK on the same warning goes on with the installation.
set -euo pipefail
: "${QV_BUILD_DIR:?}" "${QV_SOURCE_DIR:?}"
build=$QV_BUILD_DIR
programs=$build/testprograms
work=$(mktemp -d)
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
win() { winepath -w "$1" 2>/dev/null; }
qvbuild() { wine64 "$build/bin/qvbuild.exe" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# prepare NAME [setup.ini lines for [Task]] -- [lines for [UserTask]]
# Copies the examples to $work/NAME with the given lines added to setup.ini.
prepare() {
  local name=$1 dir=$work/$1
  shift
  mkdir -p "$dir"
  cp -rp "$QV_SOURCE_DIR/examples/setup" "$dir/setup"
  cp -rp "$QV_SOURCE_DIR/examples/program" "$dir/program"
  local task=() user=() part=task
  for line in "$@"; do
    if [ "$line" = "--" ]; then part=user; continue; fi
    if [ $part = task ]; then task+=("$line"); else user+=("$line"); fi
  done
  local ini=$dir/setup/setup.ini
  if [ ${#task[@]} -gt 0 ]; then
    printf '%s\n' "${task[@]}" >"$dir/task.txt"
    sed -i "/^\[Task\]/r $dir/task.txt" "$ini"
  fi
  # [UserTask] is the last group of the model setup.ini.
  if [ ${#user[@]} -gt 0 ]; then printf '%s\n' "${user[@]}" >>"$ini"; fi
  mkdir "$dir/temp"
}

# make_installer NAME: builds $work/NAME/Install.exe from its setup and program folders.
make_installer() {
  local name=$1 dir=$work/$1
  qvbuild build --setup "$(win "$dir/setup")" --program "$(win "$dir/program")" \
    --stub "$(win "$build/bin/Install.exe")" --out "$(win "$dir/Install.exe")" --no-progress \
    >"$dir/build.log" || fail "$name: the builder refused the setup ($(cat "$dir/build.log"))"
}

# run_installer NAME [EXIT]: runs it silently into $work/NAME/target with a
# private TEMP, waits for its end (at most two minutes) and expects its exit
# code to be EXIT (0, a completed installation, when not given).
run_installer() {
  local dir=$work/$1 wtemp code=0
  wtemp=$(win "$dir/temp")
  timeout 120 wine64 cmd /c "set TMP=$wtemp&& set TEMP=$wtemp&& $(win "$dir/Install.exe") /Q /P:$(win "$dir/target")" \
    >"$dir/installer.log" 2>&1 || code=$?
  [ "$code" != 124 ] || fail "$1: the installer did not end ($(cat "$dir/installer.log"))"
  [ "$code" = "${2:-0}" ] || fail "$1: exit code $code, expected ${2:-0} ($(cat "$dir/installer.log"))"
}

setup_folders() { find "$work/$1/temp" -mindepth 1 -maxdepth 1 -type d | wc -l; }
installed() { [ -f "$work/$1/target/readme.txt" ]; }

# 1. Veto.
prepare veto -- "BeforeSetup = before.exe" "BeforeParam = 1"
cp "$programs/exit_with_code.exe" "$work/veto/setup/before.exe"
make_installer veto
run_installer veto 5
installed veto && fail "veto: the installation went on after exit code 1"
[ "$(setup_folders veto)" = 1 ] || fail "veto: the setup folder should stay, found $(setup_folders veto)"
echo "veto: ok"

# 2. Agreement, with a probe as the before-setup program.
prepare agree -- "BeforeSetup = before.exe" "BeforeParam = 0 --lang 9"
cp "$programs/write_probe.exe" "$work/agree/setup/before.exe"
make_installer agree
QV_PROBE_FILE=$(win "$work/agree/probe.txt") run_installer agree
installed agree || fail "agree: nothing was installed ($(cat "$work/agree/installer.log"))"
[ -f "$work/agree/probe.txt" ] || fail "agree: the before-setup program did not run"
mapfile -t probe < <(tr -d '\r' <"$work/agree/probe.txt")
[[ ${probe[0]} =~ ^\"(.*\\\{[0-9A-F-]{36}\}\\)before\.exe\"\ 0\ --lang\ 9$ ]] ||
  fail "agree: command line ${probe[0]}"
setup_win=${BASH_REMATCH[1]}
[ "${probe[1]}\\" = "$setup_win" ] || fail "agree: working folder ${probe[1]}, expected $setup_win"
[ "${probe[2]}" = "$(win "$work/agree")\\" ] || fail "agree: SetupExeDir ${probe[2]}"
echo "agree: ok"

# 3 and 4. A running copy, found by its mutex.
mutex="QuorvelE2E.$$"
wine64 "$programs/hold_mutex.exe" "$mutex" >/dev/null 2>&1 &
background+=($!)
sleep 2
for answer in cancel ok; do
  prepare "$answer" "MutexString = $mutex"
  make_installer "$answer"
  button=$([ $answer = cancel ] && echo 2 || echo 1)
  wine64 "$programs/answer_message_box.exe" "Quorvel Demo Setup - Warning" "$button" 90000 \
    >"$work/$answer/answer.log" 2>&1 &
  answerer=$!
  background+=($answerer)
  run_installer "$answer" "$([ $answer = cancel ] && echo 4 || echo 0)"
  wait "$answerer" || fail "$answer: no running-instance warning appeared"
  text=$(tr -d '\r' <"$work/$answer/answer.log")
  [ "$text" = "$(printf "Close Program 'Quorvel Demo' first!\nThen press OK!")" ] ||
    fail "$answer: warning text: $text"
  if [ $answer = cancel ]; then
    installed cancel && fail "cancel: the installation went on"
    [ "$(setup_folders cancel)" = 0 ] || fail "cancel: the setup folder was not removed"
  else
    installed ok || fail "ok: nothing was installed after OK"
  fi
  echo "$answer: ok"
done

echo "4 passed, 0 failed"
