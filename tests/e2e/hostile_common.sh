# Shared steps of the hostile-package tests (sourced by tests/e2e/hostile_*_test.sh
# after silent_common.sh).
#
# Each case runs an installer with /Q while a watcher answers every message
# box with the damaged-installation title and counts them, so that a test can
# tell that the user was told exactly once and that the installer did not
# stop at a second box.

DAMAGED_TITLE=" Quorvel  -  Error"
DAMAGED_TEXT="The installation is damaged or some files are missing.   "

# The exit codes of the installer that these tests expect.
EXIT_COMPLETED=0
EXIT_DAMAGED=2
EXIT_NOT_WRITTEN=3

# run_watched DIR EXE ARGS...: runs the installer (in its folder) and answers
# its damaged-installation messages. Sets CODE (the exit code) and BOXES (the
# texts of the boxes answered, one a line).
run_watched() {
  local dir=$1 exe=$2
  shift 2
  local stop=$dir/watch.stop log=$dir/watch.log
  rm -f "$stop" "$log"
  : >"$log"
  (
    while [ ! -e "$stop" ]; do
      # A box answered: wait until it is gone before looking for the next.
      if wine64 "$TEST_PROGRAMS/answer_message_box.exe" "$DAMAGED_TITLE" 1 1000 2>/dev/null | tr -d '\r' >>"$log"; then
        sleep 1
      fi
    done
  ) &
  local watcher=$!
  CODE=0
  # The output goes to a file: a crash would start the system's debugger,
  # which inherits it and could hold the test's own output open.
  run_installer "$exe" "$@" >"$dir/installer.out" 2>&1 || CODE=$?
  touch "$stop"
  wait "$watcher" 2>/dev/null || true
  BOXES=$(cat "$log")
}

# expect_told_once WHAT: exactly one damaged-installation message was shown.
expect_told_once() {
  expect_eq "$BOXES" "$DAMAGED_TEXT" "$1: the damaged-installation messages shown"
}

# A crash under Wine ends the process with an exception code (0xC0000005 and
# the like) or a signal's code; none of the installer's own codes is above 255.
expect_no_crash() {
  [ "$CODE" -ge 0 ] && [ "$CODE" -lt 256 ] || fail "$1: the installer ended with $CODE (a crash?)"
}

# make_package OUT ENTRIES: a stand-alone package (data start 0) with a plain
# directory and every file stored as it is. ENTRIES is a Python expression for a
# list of (name, kind, contents, declared_unpacked, declared_packed) tuples;
# the declared sizes may be None (then the real ones). Names are Windows-1252.
make_package() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, time
out, listing = sys.argv[1], sys.argv[2]
entries = eval(listing)
now = int((time.time() + 11644473600) * 10_000_000)
data, directory, offset = bytearray(), bytearray(struct.pack('<I', len(entries))), 0
for name, kind, contents, unpacked, packed in entries:
    contents = bytes(contents)
    unpacked = len(contents) if unpacked is None else unpacked
    packed = len(contents) if packed is None else packed
    directory += name.encode('cp1252') + b'\0'
    directory += struct.pack('<IIIIQQ', kind, unpacked, packed, offset, now, now)
    if kind == 1 and unpacked != 0:
        data += contents
        offset += len(contents)
trailer = struct.pack('<III', len(directory), len(directory), 0) + b'Pack'
open(out, 'wb').write(bytes(data) + bytes(directory) + trailer)
PY
}

# A setup folder for these tests: no tasks, links or uninstall registration,
# so that a case leaves nothing behind but its installation folder.
# plain_example NAME FOLDER: prints the example's folder.
plain_example() {
  local dir
  dir=$(copy_example "$1")
  local ini=$dir/setup/setup.ini
  ini_set "$ini" Settings DefaultDir "$2"
  ini_set "$ini" StartMenue ProgLink ''
  ini_set "$ini" Task StartMenu 0
  ini_set "$ini" Task Desktop 0
  ini_set "$ini" Task NoUninstall 1
  ini_set "$ini" Task StartProg 0
  ini_set "$ini" UserTask Number 0
  # A file that surely packs, so that both packages hold a packed block.
  seq 1 20000 >"$dir/program/docs/numbers.txt"
  echo "$dir"
}

# installed_files FOLDER: the files below FOLDER (relative, sorted), or nothing.
installed_files() { [ -d "$1" ] && (cd "$1" && find . -type f | sed 's|^\./||' | sort); }

# expect_only_good_files FOLDER SOURCE: every file installed in FOLDER except
# uninstall.dat is byte for byte the file of that name in SOURCE, or the
# uninstaller that the builder adds to every program package.
expect_only_good_files() {
  local f
  while IFS= read -r f; do
    [ "$f" = uninstall.dat ] && continue
    if [ "$f" = Uninstall.exe ] && [ ! -f "$2/$f" ]; then
      cmp -s "$1/$f" "$QV_BUILD_DIR/bin/Uninstall.exe" || fail "Uninstall.exe was installed with the wrong contents"
      continue
    fi
    [ -f "$2/$f" ] || fail "$f was installed but is not a program file"
    cmp -s "$1/$f" "$2/$f" || fail "$f was installed with the wrong contents"
  done < <(installed_files "$1")
}

# build_with_entries DIR OUT NAME=HOSTFILE...: DIR/OUT from DIR/setup and
# DIR/program, with test entries whose names the builder writes unchecked.
# The Windows builder gets every path in its Windows form; names go as they
# are (the shared qvbuild helper would take a name that starts with "/" for
# a path).
build_with_entries() {
  local dir=$1 out=$2 entry args=()
  shift 2
  for entry in "$@"; do args+=(--test-entry "${entry%%=*}=$(win_path "${entry#*=}")"); done
  wine64 "$QV_BUILD_DIR/bin/qvbuild.exe" build --setup "$(win_path "$dir/setup")" \
    --program "$(win_path "$dir/program")" --stub "$(win_path "$QV_BUILD_DIR/bin/Install.exe")" \
    --out "$(win_path "$dir/$out")" --no-progress "${args[@]}" >"$dir/qvbuild.log" 2>&1 ||
    { cat "$dir/qvbuild.log" >&2; fail "qvbuild build $out"; }
}

# escaped_files: files whose names hold "qv_hostile" wherever an entry could
# have escaped to: the prefix, the test's folders, the roots of the host and
# of /tmp (drive Z: is the host's root).
escaped_files() {
  { find "$WINEPREFIX" "$WORK" -iname '*qv_hostile*' 2>/dev/null
    find / /tmp -maxdepth 1 -iname '*qv_hostile*' 2>/dev/null; } | sort -u
}
