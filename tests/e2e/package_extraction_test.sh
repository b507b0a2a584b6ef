#!/usr/bin/env bash
# End to end: the builder (its Windows build, run under Wine) makes Install.exe
# from examples/ and the win64 installer program; the installer, started under
# Wine, unpacks its own package into a fresh setup folder. Every byte and every
# last-write time there must match what went in, and the program files inside
# setup.pck must match the program folder.
#
# The installer gets a private TEMP, so its setup folder is the only folder
# that appears there. It is read while the installer runs or after it ended:
# today the start-up leaves the setup folder in place; once the wizard waits
# for the user the folder still stands while the test reads it, and the test
# then ends the installer. (Creation times are not compared: Wine on Linux
# keeps none of its own and reports the last-write time instead.)
set -euo pipefail
: "${QV_BUILD_DIR:?}" "${QV_SOURCE_DIR:?}"
build=$QV_BUILD_DIR
work=$(mktemp -d)
installer_pid=
cleanup() {
  if [ -n "$installer_pid" ] && kill -0 "$installer_pid" 2>/dev/null; then kill "$installer_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
win() { winepath -w "$1" 2>/dev/null; }
qvbuild() { wine64 "$build/bin/qvbuild.exe" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# Last-write time in 100 ns steps, the precision a package keeps.
mtime() { stat -c '%.9Y' "$1" | awk -F. '{ printf "%s%s\n", $1, substr($2, 1, 7) }'; }

# Copies keep their times; the empty folder cannot live in git.
cp -rp "$QV_SOURCE_DIR/examples/setup" "$work/setup"
cp -rp "$QV_SOURCE_DIR/examples/program" "$work/program"
mkdir "$work/program/cache"

qvbuild build --setup "$(win "$work/setup")" --program "$(win "$work/program")" \
  --stub "$(win "$build/bin/Install.exe")" --out "$(win "$work/Install.exe")" --no-progress \
  || fail "the builder refused the examples"
qvbuild verify "$(win "$work/Install.exe")" || fail "the built installer does not verify"
# The builder's own view of setup.pck, to compare the extracted one with.
qvbuild extract "$(win "$work/Install.exe")" "$(win "$work/expected")" >/dev/null || fail "the builder cannot extract"

mkdir "$work/temp"
wtemp=$(win "$work/temp")
wine64 cmd /c "set TMP=$wtemp&& set TEMP=$wtemp&& $(win "$work/Install.exe")" >"$work/installer.log" 2>&1 &
installer_pid=$!

# Wait until the setup folder holds every setup file and setup.pck, complete.
expected_names=$( (cd "$work/setup" && ls; echo setup.pck) | sort)
setup_folder=
for _ in $(seq 240); do
  setup_folder=$(find "$work/temp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  if [ -n "$setup_folder" ] && [ "$(cd "$setup_folder" && ls | sort)" = "$expected_names" ] &&
    cmp -s "$setup_folder/setup.pck" "$work/expected/setup.pck"; then
    break
  fi
  kill -0 "$installer_pid" 2>/dev/null || { sleep 0.5; break; }
  sleep 0.5
done
[ -n "$setup_folder" ] || fail "no setup folder appeared in the installer's TEMP ($(cat "$work/installer.log"))"
name=$(basename "$setup_folder")
[[ $name =~ ^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$ ]] ||
  fail "the setup folder's name is not a GUID: $name"
[ "$(cd "$setup_folder" && ls | sort)" = "$expected_names" ] ||
  fail "setup folder holds: $(ls "$setup_folder" | tr '\n' ' ') expected: $(echo $expected_names)"

checked=0
for f in "$work/setup"/*; do
  base=$(basename "$f")
  cmp "$f" "$setup_folder/$base" || fail "$base differs"
  [ "$(mtime "$f")" = "$(mtime "$setup_folder/$base")" ] ||
    fail "$base: last-write time $(mtime "$setup_folder/$base"), expected $(mtime "$f")"
  checked=$((checked + 1))
done
cmp "$work/expected/setup.pck" "$setup_folder/setup.pck" || fail "setup.pck differs"
[ "$(mtime "$work/expected/setup.pck")" = "$(mtime "$setup_folder/setup.pck")" ] || fail "setup.pck: last-write time"

# The program files inside the extracted setup.pck.
qvbuild extract "$(win "$setup_folder/setup.pck")" "$(win "$work/installed")" >/dev/null ||
  fail "the extracted setup.pck does not extract"
[ -d "$work/installed/cache" ] || fail "the empty folder cache is missing"
[ -f "$work/installed/uninstall.dat" ] || fail "uninstall.dat is missing"
grep -q '^File1 = ' "$work/installed/uninstall.dat" || fail "uninstall.dat lists no files"
while IFS= read -r -d '' f; do
  rel=${f#"$work/program/"}
  cmp "$f" "$work/installed/$rel" || fail "program file $rel differs"
  [ "$(mtime "$f")" = "$(mtime "$work/installed/$rel")" ] || fail "program file $rel: last-write time"
  checked=$((checked + 1))
done < <(find "$work/program" -type f -print0)

if kill -0 "$installer_pid" 2>/dev/null; then kill "$installer_pid" 2>/dev/null || true; fi
wait "$installer_pid" 2>/dev/null || true
installer_pid=
echo "1 passed, 0 failed: $checked files compared byte for byte and by last-write time"
