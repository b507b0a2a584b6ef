# Shared steps of the silent-installation tests (sourced by tests/e2e/silent_*_test.sh).
#
# Each test copies examples/ into a scratch folder, adapts setup.ini, makes an
# Install.exe with the package builder, runs it with /Q under Wine in the test
# run's prefix and checks what the installation left. Tests may run side by
# side in one prefix, so each one uses its own GUID, folder names, link names
# and installer file name, and removes what it installed.
set -euo pipefail
: "${QV_BUILD_DIR:?QV_BUILD_DIR is not set}"
: "${QV_SOURCE_DIR:?QV_SOURCE_DIR is not set}"
: "${WINEPREFIX:?WINEPREFIX is not set}"
export WINEDEBUG=${WINEDEBUG:--all}

WORK=$(mktemp -d /tmp/qv-silent.XXXXXX)
CLEANUP=()
cleanup() {
  local step
  for step in "${CLEANUP[@]}"; do eval "$step" >/dev/null 2>&1 || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
# Runs `$1` (a command line) when the test ends, however it ends.
on_exit() { CLEANUP+=("$1"); }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [ "$1" == "$2" ] && return 0
  printf 'FAIL: %s\n--- expected\n%s\n--- actual\n%s\n' "$3" "$2" "$1" >&2
  exit 1
}
note() { echo "-- [${SECONDS}s] $*"; }

TEST_PROGRAMS=$QV_BUILD_DIR/testprograms

# The Windows path of a host path (Wine shows the host's root as Z:).
win_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
# The host path of a Windows path on drive C: of the prefix.
host_path() {
  local p=${1//\\//}
  case $p in
    [cC]:/*) printf '%s/drive_c/%s' "$WINEPREFIX" "${p:3}" ;;
    *) fail "not a path on C: ($1)" ;;
  esac
}
# Output of a Windows program without its CR characters.
wine_text() { wine64 "$@" | tr -d '\r'; }

# The shell's special folders of the codes, one a line (0 desktop, 2 the
# user's Programs folder).
special_folder() { wine_text "$TEST_PROGRAMS/show_links.exe" --folder "$@"; }
# Sets DESKTOP and PROGRAMS_MENU, and makes the desktop a folder of the prefix.
note_shell_folders() {
  local folders
  mapfile -t folders < <(special_folder 0 2)
  DESKTOP=${folders[0]}
  PROGRAMS_MENU=${folders[1]}
  desktop_in_prefix
}

# The prefix's desktop is a link to the host user's home folder; a test must
# not put links there, so the desktop becomes a folder of the prefix.
desktop_in_prefix() {
  local desktop
  desktop=$(host_path "$DESKTOP")
  # Tests running side by side may race here: only a link is ever removed.
  if [ -L "$desktop" ]; then rm -f "$desktop" 2>/dev/null || true; fi
  mkdir -p "$desktop"
  [ -d "$desktop" ] && [ ! -L "$desktop" ] || fail "the desktop of the prefix is not a folder of its own"
}

# The package builder: the Windows build's own under Wine, else a host build.
qvbuild() {
  local exe
  for exe in "$QV_BUILD_DIR/bin/qvbuild.exe" "$QV_BUILD_DIR/tools/qvbuild/qvbuild.exe"; do
    if [ -f "$exe" ]; then
      local args=() a
      for a in "$@"; do
        if [[ $a == /* ]]; then args+=("$(win_path "$a")"); else args+=("$a"); fi
      done
      wine64 "$exe" "${args[@]}"
      return
    fi
  done
  for exe in "$QV_SOURCE_DIR"/build/native-release/bin/qvbuild "$QV_SOURCE_DIR"/build/native/bin/qvbuild; do
    if [ -x "$exe" ]; then
      "$exe" "$@"
      return
    fi
  done
  fail "no package builder in $QV_BUILD_DIR"
}

# copy_example NAME: examples/setup and examples/program copied (with their
# file times) to $WORK/NAME/setup and $WORK/NAME/program; prints $WORK/NAME.
copy_example() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  cp -a "$QV_SOURCE_DIR/examples/setup" "$dir/setup"
  cp -a "$QV_SOURCE_DIR/examples/program" "$dir/program"
  echo "$dir"
}

# example_at NAME GUID FOLDER: copy_example with setup.ini given the GUID and
# the default folder, and no desktop or start-menu links; prints its folder.
example_at() {
  local dir
  dir=$(copy_example "$1")
  ini_set "$dir/setup/setup.ini" Info GUID "$2"
  ini_set "$dir/setup/setup.ini" Settings DefaultDir "${3%\\}"
  ini_set "$dir/setup/setup.ini" Task Desktop 0
  ini_set "$dir/setup/setup.ini" Task StartMenu 0
  echo "$dir"
}

# ini_set FILE GROUP KEY VALUE: sets the key (added at the end of its group,
# the group at the end of the file when missing). A value of "<delete>"
# removes the key.
ini_set() {
  python3 - "$@" <<'PY'
import sys
path, group, key, value = sys.argv[1:5]
lines = open(path, encoding='latin-1').read().splitlines()
out, current, done, end_of_group = [], None, False, None
for line in lines:
    s = line.strip()
    if s.startswith('['):
        if current is not None and current.lower() == group.lower() and not done:
            end_of_group = len(out)
        current = s[1:s.index(']')] if ']' in s else s[1:]
    elif current is not None and current.lower() == group.lower() and '=' in s \
            and s.split('=', 1)[0].strip().lower() == key.lower() and not done:
        done = True
        if value != '<delete>':
            out.append(key + ' = ' + value)
        continue
    out.append(line)
if not done and value != '<delete>':
    if current is not None and current.lower() == group.lower() and end_of_group is None:
        end_of_group = len(out)
    if end_of_group is None:
        out += ['[' + group + ']', key + ' = ' + value]
    else:
        out.insert(end_of_group, key + ' = ' + value)
open(path, 'w', encoding='latin-1', newline='\r\n').write('\n'.join(out) + '\n')
PY
}

# ini_group FILE GROUP: the key lines of the group as written (CR removed).
ini_group() {
  tr -d '\r' <"$1" | awk -v g="[$2]" '
    /^\[/ { inside = (tolower($0) == tolower(g)); next }
    inside { print }'
}
# ini_groups FILE: the group names in file order.
ini_groups() { tr -d '\r' <"$1" | sed -n 's/^\[\(.*\)\]$/\1/p'; }
# ini_value FILE GROUP KEY
ini_value() { ini_group "$1" "$2" | awk -v k="$3" -F' = ' 'tolower($1) == tolower(k) { sub(/^[^=]*= ?/, ""); print; exit }'; }

# build_installer DIR NAME: DIR/NAME (an .exe) from DIR/setup and DIR/program.
build_installer() {
  local status=0
  qvbuild build --setup "$1/setup" --program "$1/program" --stub "$QV_BUILD_DIR/bin/Install.exe" \
    --out "$1/$2" >"$1/qvbuild.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$1/qvbuild.log" >&2; fail "qvbuild build (exit code $status)"; }
}

# run_installer EXE ARGS...: runs the installer in its own folder and waits
# for it; prints nothing, returns its exit code.
run_installer() {
  local exe=$1
  shift
  (cd "$(dirname "$exe")" && timeout 300 wine64 "$(basename "$exe")" "$@")
}

# reg_values ROOT\KEY: the key's values as "Name=Data" lines (as reg.exe
# lists them), or "<missing>" when the key does not exist.
reg_values() {
  local out
  out=$(wine_text reg query "$1" 2>/dev/null) || { echo "<missing>"; return; }
  printf '%s\n' "$out" | awk '/^    [^ ]/ {
      line = substr($0, 5); at = index(line, "    REG_")
      if (at == 0) next
      rest = substr(line, at + 4); gap = index(rest, "    ")
      print substr(line, 1, at - 1) "=" (gap ? substr(rest, gap + 4) : "") }'
}
reg_key_exists() { wine64 reg query "$1" >/dev/null 2>&1; }
# reg_import TEXT: registry changes in the .reg file format ("REGEDIT4" is put
# before them), in one regedit call.
reg_import() {
  local file=$WORK/import-$RANDOM.reg
  printf 'REGEDIT4\r\n\r\n%s\r\n' "$1" >"$file"
  wine64 regedit /s "$(win_path "$file")"
}

# gui_copy PROGRAM TARGET: a test program copied and marked as a GUI program,
# as real programs of a package are: under Wine a console program started by
# a GUI program gets a console host that starts in the same folder and can
# outlive the program, so that folder would still be in use when the
# installer or the uninstaller removes it.
gui_copy() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
optional_header = struct.unpack_from('<I', data, 0x3C)[0] + 24
struct.pack_into('<H', data, optional_header + 68, 2)  # IMAGE_SUBSYSTEM_WINDOWS_GUI
open(sys.argv[2], 'wb').write(data)
PY
}

# The after-setup program: write_probe.exe, which writes its command line,
# working folder (the setup folder), SetupExeDir and InstallDir to the file
# named by QV_PROBE_FILE, as a GUI program (gui_copy), as real after-setup
# programs are.
add_probe_program() {
  gui_copy "$TEST_PROGRAMS/write_probe.exe" "$1/setup/probe.exe"
  ini_set "$1/setup/setup.ini" UserTask AfterSetup probe.exe
}

# hold PATH [rename]: another program (hold_file.exe) holds the file PATH (a
# Windows path) open without sharing, or sharing only reading and renaming
# (as a running program's file is held); waits until it does. release lets
# it go again; a test that holds registers `on_exit release`.
HOLDER_PID=
hold() {
  wine64 "$TEST_PROGRAMS/hold_file.exe" "$1" 120000 ${2:+"$2"} >"$WORK/holder.out" 2>/dev/null &
  HOLDER_PID=$!
  local i
  for i in $(seq 100); do
    grep -q held "$WORK/holder.out" 2>/dev/null && return 0
    sleep 0.2
  done
  fail "hold_file.exe did not open $1"
}
release() {
  [ -n "$HOLDER_PID" ] || return 0
  kill "$HOLDER_PID" 2>/dev/null || true
  wait "$HOLDER_PID" 2>/dev/null || true
  HOLDER_PID=
}

# small_drive SIZE: a tmpfs of SIZE (as mount takes it, "1m") at $WORK/disk,
# mapped to a free drive letter of the prefix; sets SMALL_DISK (its host
# path) and SMALL_DRIVE (the letter, upper case), and undoes both at exit.
# Returns 1, with the reason in $WORK/mount.log, where no tmpfs can be mounted.
small_drive() {
  SMALL_DISK=$WORK/disk
  mkdir -p "$SMALL_DISK"
  mount -t tmpfs -o "size=$1" qv-small-drive "$SMALL_DISK" 2>"$WORK/mount.log" || return 1
  on_exit "umount -l '$SMALL_DISK'"  # lazily: the prefix's wineserver may still hold it
  local l letter=
  for l in q r s t u v w x y; do
    if [ ! -e "$WINEPREFIX/dosdevices/$l:" ]; then
      letter=$l
      break
    fi
  done
  [ -n "$letter" ] || fail "no free drive letter in the prefix"
  ln -s "$SMALL_DISK" "$WINEPREFIX/dosdevices/$letter:"
  on_exit "rm -f '$WINEPREFIX/dosdevices/$letter:'"
  SMALL_DRIVE=${letter^^}
}
