# Shared steps of the uninstaller's tests (sourced by tests/e2e/uninstall_*_test.sh,
# after silent_common.sh).
#
# What a test compares: the files of the prefix's drive C: and the values of
# HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each as sorted lines, taken
# before the installation and after the removal. Left out of both are what
# Wine changes by itself while programs run (its temporary folders, its own
# settings, device and display keys under CurrentControlSet\Control), and with
# them the list of files the system deletes at the next restart, which the
# uninstaller's working copy is put on.

# snapshot_files FILE: every file and folder of drive_c, one path a line.
snapshot_files() {
  (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 \( -path './users/*/Temp' -o -path './users/*/AppData/Local/Temp' \
      -o -path './windows/temp' -o -path './windows/Temp' -o -path './windows/logs' \) -prune -o -print | sort) >"$1"
}

# snapshot_registry FILE: every key and value of HKCU and HKLM, one a line
# ("[key]" or "[key] name=data").
snapshot_registry() {
  local root export=$WORK/export-$RANDOM.reg
  : >"$1"
  for root in HKEY_CURRENT_USER HKEY_LOCAL_MACHINE; do
    wine64 regedit /E "$(win_path "$export")" "$root" >/dev/null 2>&1 || fail "regedit /E $root"
    python3 - "$export" >>"$1" <<'PY'
import sys
raw = open(sys.argv[1], 'rb').read()
text = raw.decode('utf-16') if raw[:2] == b'\xff\xfe' else raw.decode('latin-1')
text = text.replace('\\\r\n  ', '').replace('\\\n  ', '')
volatile = ('\\Software\\Wine', '\\System\\CurrentControlSet\\Control\\',
            '\\Volatile Environment', '\\Hardware Profiles\\', '\\HARDWARE\\', '\\System\\CurrentControlSet\\Enum',
            '\\System\\CurrentControlSet\\Control\\DeviceClasses', '\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\',
            '\\System\\CurrentControlSet\\Services\\', '\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Perflib')
key = None
for line in text.splitlines():
    if line.startswith('['):
        key = line.strip()
        if not any(v.lower() in key.lower() for v in volatile):
            print(key)
    elif key and line and not line.startswith(';') and not any(v.lower() in key.lower() for v in volatile):
        print(key + ' ' + line)
PY
  done
  sort -o "$1" "$1"
}

# expect_same_snapshot BEFORE AFTER WHAT: fails with the difference.
expect_same_snapshot() {
  local difference
  difference=$(diff "$1" "$2") && return 0
  printf 'FAIL: %s\n%s\n' "$3" "$difference" >&2
  exit 1
}

# run_named_cases NAME...: run_case with the words of each line of CASES and
# the line's number, for the lines whose first word is among the NAMEs (all
# lines when none is given), to repeat one case while looking into it.
run_named_cases() {
  local line number=0
  for line in "${CASES[@]}"; do
    number=$((number + 1))
    if [ $# -gt 0 ] && [[ " $* " != *" ${line%% *} "* ]]; then continue; fi
    # shellcheck disable=SC2086
    run_case $line "$number"
  done
}

# expect_prefix_as_before WHAT: the prefix's files and registry compared with
# the snapshots $WORK/files-before and $WORK/registry-before.
expect_prefix_as_before() {
  snapshot_files "$WORK/files-after"
  snapshot_registry "$WORK/registry-after"
  expect_same_snapshot "$WORK/files-before" "$WORK/files-after" "$1: files left or removed"
  expect_same_snapshot "$WORK/registry-before" "$WORK/registry-after" "$1: registry entries left or removed"
}

# expect_record_keys_left KEY...: a registry record (kind 6) is undone by
# removing its value, never its key: the uninstaller cannot tell a key that
# the installation made from one that was there before (the Run key), so the
# keys the test's records made stay, empty. Each must be there with no value
# (its value removed); then it is taken away, so that the prefix can be
# compared.
expect_record_keys_left() {
  local key root
  for key in "$@"; do
    reg_key_exists "$key" || fail "the key of a registry record is gone: $key"
    expect_eq "$(reg_values "$key")" "" "the values left in $key"
    case $key in 'HKCU\'*) root=HKEY_CURRENT_USER ;; 'HKLM\'*) root=HKEY_LOCAL_MACHINE ;; *) fail "no root: $key" ;; esac
    reg_import "[-$root\\${key#*\\}]"
  done
}

# expect_only_user_file FOLDER: after an uninstall without "delete all" the
# installation folder (a host path) holds the user's notes.txt and nothing
# else; both are then taken away, so that the prefix can be compared.
expect_only_user_file() {
  # The working copy removes the folder once it is empty: it must have ended
  # before the user's file is taken away, or the two race for the folder.
  wait_working_copies
  expect_eq "$(cd "$1" && find . -mindepth 1 | sort | tr '\n' ' ')" "./notes.txt " "what stays without \"delete all\""
  rm -f "$1/notes.txt"
  rmdir "$1"
}

# run_uninstaller FOLDER ARGS...: the uninstaller of the installation in
# FOLDER (a Windows path), started in that folder; returns its exit code.
# What it says it refused or left (its debug output) is in $WORK/refused.log
# and shown.
run_uninstaller() {
  local folder=$1
  shift
  run_uninstall_command "${folder}Uninstall.exe" "$folder" "$@"
}
# run_uninstall_command PROGRAM FOLDER ARGS...: the uninstaller as a command
# names it (the registry's uninstall command, a start-menu link's target, both
# Windows paths), started in FOLDER; otherwise as run_uninstaller.
run_uninstall_command() {
  local program=$1 folder=$2 code=0
  shift 2
  (cd "$(host_path "$folder")" && WINEDEBUG=-all,warn+debugstr timeout 300 wine64 "$program" "$@") \
    2>"$WORK/uninstall.log" || code=$?
  grep -a 'Uninstall: ' "$WORK/uninstall.log" | sed 's/^.*Uninstall: /  /; s/\\n"$//' >"$WORK/refused.log" || true
  cat "$WORK/refused.log"
  return $code
}

# Control numbers of the uninstaller's window (window 6).
U_WINDOW=6 U_PROGRAM=71 U_DELETE_ALL=73 U_PROGRESS=74 U_STATUS=75 U_OK=76 U_CANCEL=77 U_READY=78

# uninstall_window FOLDER EXIT STEP...: Uninstall.exe of the installation in
# FOLDER (a Windows path) with wizard_user.exe playing the user of its window
# (steps as for the wizard); fails the test when a step fails or the exit code
# is not EXIT. wizard_user.exe runs from $WORK, so that no process but the
# uninstaller's own has the installation folder as its working folder. Its
# output (printed texts, "exit=N") is in $WORK/wizard.out; what the
# uninstaller refused or left in $WORK/refused.log.
uninstall_window() {
  local folder=$1 expected=$2
  shift 2
  (cd "$WORK" && WINEDEBUG=-all,warn+debugstr timeout 400 wine64 "$TEST_PROGRAMS/wizard_user.exe" \
    "${folder}Uninstall.exe" -- "$@") >"$WORK/wizard.out" 2>"$WORK/uninstall.log" ||
    { grep -a 'wizard_user' "$WORK/uninstall.log" >&2; fail "wizard_user.exe: a step failed (see above)"; }
  grep -a 'Uninstall: ' "$WORK/uninstall.log" | sed 's/^.*Uninstall: /  /; s/\\n"$//' >"$WORK/refused.log" || true
  cat "$WORK/refused.log"
  tr -d '\r' <"$WORK/wizard.out" | grep -qx "exit=$expected" ||
    fail "the uninstaller's exit code: $(grep '^exit=' "$WORK/wizard.out"), expected $expected"
}

# wait_gone HOSTPATH: waits (up to 30 seconds) until the file or folder is
# gone. The started Uninstall.exe ends with the working copy's result; the
# copy removes that file (and the folder it leaves empty) right after.
wait_gone() {
  local i
  for i in $(seq 150); do
    [ -e "$1" ] || return 0
    sleep 0.2
  done
  fail "still there after the uninstaller ended: $1"
}

# wait_working_copies: waits (up to 30 seconds) until no working copy of an
# uninstaller (a process whose command line holds /QVWORK) runs in this
# prefix; the working copy removes the started Uninstall.exe and then the
# folder it leaves empty after the started one has exited.
wait_working_copies() {
  local i file running
  for i in $(seq 150); do
    running=
    # grep reads the files itself (-s: a process may end meanwhile; -z: the
    # environment's entries end with a zero byte); the pattern is written so
    # that grep's own command line does not match it.
    for file in $(grep -lsaE -- '/QVWOR[K]' /proc/[0-9]*/cmdline || true); do
      grep -qsazxF -- "WINEPREFIX=$WINEPREFIX" "${file%/cmdline}/environ" && running=1 && break
    done
    [ -n "$running" ] || return 0
    sleep 0.2
  done
  fail "an uninstaller's working copy still runs"
}

# forget_empty_installer_key: removes HKCU\Software\Quorvel when it is left
# empty (by earlier tests in the prefix that removed their own keys below
# it), since the uninstaller removes it when it is empty: the snapshots then
# show what this test's installation adds and its removal takes away.
forget_empty_installer_key() {
  local lines
  lines=$(wine_text reg query 'HKCU\Software\Quorvel' /s 2>/dev/null | grep -c -v -e '^$' -e '^HKEY_CURRENT_USER\\Software\\Quorvel$' || true)
  if reg_key_exists 'HKCU\Software\Quorvel' && [ "$lines" = 0 ]; then
    reg_import '[-HKEY_CURRENT_USER\Software\Quorvel]'
  fi
}
