#!/usr/bin/env bash
# A full disk: the installation folder lies on a small drive of the prefix (a
# 1 MB tmpfs mapped to a drive letter), and one program file is larger than
# the room left. Its writing fails part-way; the part written is removed, so
# no cut-short file is left as if installed, and the space goes back to the
# files after it, which are all installed. The silent installation goes on to
# its end and ends with exit code 3 (files not written).
source "$(dirname "$0")/silent_common.sh"
note "start"

GUID='{0E2E5111-F003-4C1A-9E00-51E2E000F003}'

if ! small_drive 1m; then
  echo "SKIP: a small tmpfs cannot be mounted here ($(cat "$WORK/mount.log"))"
  exit 77
fi
disk=$SMALL_DISK
drive=$SMALL_DRIVE
I="$drive:\\QvFaultFull\\"
inst=$disk/QvFaultFull

dir=$(example_at full "$GUID" "$I")
mkdir -p "$dir/program/data"
# Larger than the whole drive, and first in the package's order of files
# within its folder.
head -c $((3 * 1024 * 1024)) /dev/zero >"$dir/program/data/a-large.bin"
printf 'after the large file\r\n' >"$dir/program/data/b-small.txt"
ini=$dir/setup/setup.ini
ini_set "$ini" StartMenue ProgLink '<delete>'
add_probe_program "$dir"
build_installer "$dir" QvFaultFull.exe
on_exit "reg_import '[-HKEY_CURRENT_USER\\Software\\Quorvel Demo]'"
export QV_PROBE_FILE
QV_PROBE_FILE=$(win_path "$WORK/probe.txt")

note "install onto $drive: ($(df -h --output=size "$disk" | tail -1 | tr -d ' '))"
code=0
run_installer "$dir/QvFaultFull.exe" /Q || code=$?
expect_eq "$code" 3 "exit code (files not written)"
[ ! -e "$inst/data/a-large.bin" ] || fail "a cut-short a-large.bin ($(stat -c %s "$inst/data/a-large.bin") bytes) was left"
for f in readme.txt docs/manual.txt data/b-small.txt; do
  cmp "$dir/program/$f" "$inst/$f" || fail "$f was not installed"
done
[ -f "$inst/settings.ini" ] || fail "settings.ini was not installed"
cmp "$dir/setup/readme.txt" "$inst/docs/setup-readme.txt" || fail "the user task's copy is missing"
[ -f "$inst/uninstall.dat" ] || fail "uninstall.dat was not written"
[ -f "$WORK/probe.txt" ] || fail "the after-setup program did not run"

echo "PASS"
