#!/usr/bin/env bash
# Installers whose program package holds entry names that try to leave the
# installation folder, reach a device, or land on another file, and names too
# long for the system's paths. Each installer is made by the builder (its
# test-only --test-entry writes a name unchecked) and installed with /Q.
#
# For each: nothing is written outside the installation folder (every hostile
# name carries "qv_hostile", and no such file may exist anywhere in the prefix
# or the test's folders), none of the hostile files is in the installation
# folder, the good program files are installed as they are, the user is told
# once, the exit code says what happened, and the installer does not crash.
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/hostile_common.sh"
note "start"

I='C:\QV Hostile Names'
inst=$(host_path "$I")
on_exit "rm -rf '$inst' '$WINEPREFIX/drive_c/qv_hostile'*"
dir=$(plain_example names "$I")
echo "escaped" >"$WORK/payload.txt"

# Every way out of the folder, and every name Windows would turn into
# something else. Names end up in the installer's arguments as they are.
names=(
  '..\qv_hostile_parent.txt'
  'docs\..\..\qv_hostile_up_two.txt'
  '..\..\..\..\..\..\..\..\qv_hostile_root.txt'
  '\qv_hostile_rooted.txt'
  '/qv_hostile_slash.txt'
  'C:\qv_hostile_absolute.txt'
  'C:qv_hostile_drive_relative.txt'
  'Z:qv_hostile_other_drive.txt'
  '\\localhost\C$\qv_hostile_unc.txt'
  '\\?\C:\qv_hostile_long_form.txt'
  '\\.\C:\qv_hostile_device_form.txt'
  'readme.txt:qv_hostile_stream'
  'docs\manual.txt:qv_hostile_stream:$DATA'
  'qv_hostile_trailing_dot.txt.'
  'qv_hostile_trailing_blank.txt '
  'qv_hostile_dotted_folder.\a.txt'
  'CON'
  'nul.txt'
  'docs\COM1'
  'docs\sub\lpt1.qv_hostile'
  'AUX\qv_hostile_in_device.txt'
  'Prn.qv_hostile.log'
  'qv_hostile_wild*.txt'
  'qv_hostile_ask?.txt'
  '..'
  '.\..\qv_hostile_dot_parent.txt'
  '. .\qv_hostile_blank_dots.txt'
)
entries=()
with_marker=0
for n in "${names[@]}"; do
  entries+=("$n=$WORK/payload.txt")
  [[ $n == *qv_hostile* ]] && with_marker=$((with_marker + 1))
done
build_with_entries "$dir" QvNames.exe "${entries[@]}"
listed=$(wine64 "$QV_BUILD_DIR/bin/qvbuild.exe" list "$(win_path "$dir/QvNames.exe")" | tr -d '\r' | grep -c qv_hostile) || true
[ "$listed" -eq "$with_marker" ] || fail "the builder wrote $listed of the $with_marker hostile names"

note "install ${#names[@]} hostile names"
run_watched "$dir" "$dir/QvNames.exe" /Q
expect_no_crash "hostile names"
expect_told_once "hostile names"
expect_eq "$CODE" "$EXIT_DAMAGED" "hostile names: the exit code"
escaped=$(escaped_files)
[ -z "$escaped" ] || fail "written outside the installation folder: $escaped"
inside=$(installed_files "$inst" | grep -i 'qv_hostile\|^con$\|^nul\|com1\|lpt1' || true)
[ -z "$inside" ] || fail "hostile names were written inside the installation folder: $inside"
for f in readme.txt docs/manual.txt settings.ini; do
  cmp -s "$dir/program/$f" "$inst/$f" || fail "the good program file $f was not installed"
done
expect_only_good_files "$inst" "$dir/program"
rm -rf "$inst"

# A path longer than the system allows is not written at all (not even the
# part of its folders that would fit), and that is a file that could not be
# written: the installation goes on and says so in its exit code.
note "names too long for the system's paths"
dir=$(plain_example long "$I")
deep=$(printf 'd%.0s' $(seq 120))
long_file="$deep\\$(printf 'e%.0s' $(seq 120))\\qv_hostile_long.txt"  # beyond 260 with the folder
long_folder="$(printf 'f%.0s' $(seq 250))\\qv_hostile_in_long_folder.txt"
fits="$deep\\fits.txt"
echo "fits" >"$WORK/fits.txt"
build_with_entries "$dir" QvLong.exe "$long_file=$WORK/payload.txt" "$long_folder=$WORK/payload.txt" \
  "$fits=$WORK/fits.txt"
run_watched "$dir" "$dir/QvLong.exe" /Q
expect_no_crash "long paths"
expect_eq "$BOXES" "" "long paths: damaged-installation messages (nothing is damaged)"
expect_eq "$CODE" "$EXIT_NOT_WRITTEN" "long paths: the exit code"
cmp -s "$WORK/fits.txt" "$inst/$deep/fits.txt" || fail "the entry that fits was not installed"
[ ! -e "$inst/$deep/$(printf 'e%.0s' $(seq 120))" ] || fail "a folder of the too-long path was made"
[ ! -e "$inst/$(printf 'f%.0s' $(seq 250))" ] || fail "the too-long folder was made"
[ -z "$(escaped_files)" ] || fail "a too-long entry was written somewhere: $(escaped_files)"
for f in readme.txt docs/manual.txt settings.ini; do
  cmp -s "$dir/program/$f" "$inst/$f" || fail "the good program file $f was not installed"
done
echo "PASS"
