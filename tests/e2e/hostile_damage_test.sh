#!/usr/bin/env bash
# Damaged installers: a block with a bad checksum (in the program package and
# in the setup package), a data start that does not match, an installer cut
# short, a solid group whose block claims more bytes than its files, declared
# sizes far beyond the file, and a program package whose directory holds
# 100,000 entries. The first five are sound installers from the builder,
# each with its default blocks (LZMA, solid groups) and again with --method
# jc, damaged afterwards by the test helper damage_installer; the others are
# program packages (.pkj, Settings.Split) that the test writes itself.
#
# For each, installed with /Q: no damaged file is left as if good (every file
# in the installation folder is byte for byte a program file), the user is
# told once, the exit code says the package is damaged (or, for the large
# directory, that the installation completed), and the installer does not
# crash or run without end.
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/hostile_common.sh"
note "start"

I='C:\QV Hostile Damage'
inst=$(host_path "$I")
on_exit "rm -rf '$inst'"
# The files in the installation folder other than uninstall.dat.
program_files_installed() { installed_files "$inst" | grep -v '^uninstall\.dat$' || true; }

# damaged_case NAME DAMAGE [WHAT_IS_INSTALLED]: builds, damages the installer
# with damage_installer DAMAGE and installs. WHAT_IS_INSTALLED: "nothing" (the
# start-up finds the damage) or "some" (the program package holds the damaged
# block: the other files go in).
damaged_case() {
  local name=$1 damage=$2 expect=$3 dir
  note "$name: $damage"
  dir=$(plain_example "$name" "$I")
  # shellcheck disable=SC2086
  qvbuild build --setup "$dir/setup" --program "$dir/program" --stub "$QV_BUILD_DIR/bin/Install.exe" \
    --out "$dir/QvDamage.exe" $METHOD >"$dir/qvbuild.log" 2>&1 ||
    { cat "$dir/qvbuild.log" >&2; fail "$name: qvbuild build"; }
  wine64 "$TEST_PROGRAMS/damage_installer.exe" "$(win_path "$dir/QvDamage.exe")" "$damage" ||
    fail "$name: damage_installer $damage"
  run_watched "$dir" "$dir/QvDamage.exe" /Q
  expect_no_crash "$name"
  expect_told_once "$name"
  expect_eq "$CODE" "$EXIT_DAMAGED" "$name: the exit code"
  if [ "$expect" = nothing ]; then
    [ -z "$(program_files_installed)" ] || fail "$name: installed $(program_files_installed | tr '\n' ' ')"
  else
    expect_only_good_files "$inst" "$dir/program"
    local missing=0 f
    while IFS= read -r f; do [ -f "$inst/$f" ] || missing=$((missing + 1)); done \
      < <(cd "$dir/program" && find . -type f | sed 's|^\./||')
    [ "$missing" -ge 1 ] || fail "$name: the damaged file was installed"
  fi
  rm -rf "$inst"
}

for METHOD in "" "--method jc"; do
  note "blocks: ${METHOD:-the default}"
  tag=${METHOD:+jc-}  # each case gets a folder of its own
  damaged_case "${tag}program-checksum" checksum some
  damaged_case "${tag}setup-checksum" setup-checksum nothing
  damaged_case "${tag}data-start" data-start nothing
  damaged_case "${tag}truncated" truncate=100 nothing
  damaged_case "${tag}no-trailer" truncate=16 nothing
done
# A group that lies about its size: all of its files are damaged, none is
# installed, the files outside the group are.
METHOD=""
damaged_case group-size group-size some

# The program package beside the installer (Settings.Split), written by the
# test. split_case NAME ENTRIES EXPECTED_CODE: installs with that .pkj.
split_case() {
  local name=$1 entries=$2 expected=$3 dir
  dir=$(plain_example "$name" "$I")
  ini_set "$dir/setup/setup.ini" Settings Split 1
  build_installer "$dir" QvSplit.exe
  make_package "$dir/QvSplit.pkj" "$entries"
  run_watched "$dir" "$dir/QvSplit.exe" /Q
  expect_no_crash "$name"
  expect_eq "$CODE" "$expected" "$name: the exit code"
}

note "declared sizes far beyond the file"
# A stored file that claims 2 GiB less 16 bytes, and one whose packed block
# claims it unpacks to that much; both are followed by a good file.
split_case huge-stored "[('qv_huge.bin', 1, b'x' * 100, 0x7FFFFFF0, 0x7FFFFFF0), ('good.txt', 1, b'good', None, None)]" \
  "$EXIT_DAMAGED"
expect_told_once "huge-stored"
[ -z "$(program_files_installed)" ] || fail "huge-stored: installed $(program_files_installed | tr '\n' ' ')"
rm -rf "$inst"
split_case huge-unpacked "[('qv_huge.bin', 1, b'x' * 100, 0x7FFFFFF0, None), ('good.txt', 1, b'good', None, None)]" \
  "$EXIT_DAMAGED"
expect_told_once "huge-unpacked"
[ ! -e "$inst/qv_huge.bin" ] || fail "huge-unpacked: the damaged file was installed"
expect_eq "$(cat "$inst/good.txt" 2>/dev/null)" "good" "huge-unpacked: the good file after it"
rm -rf "$inst"

note "a directory of 100,000 entries"
# Mostly entries of a kind the installer passes over, with long names, and
# folder entries that all name one folder; three real files among them. The
# directory is about 7 MB. The run must end (run_installer gives it 300 s) and
# install the real files.
entries="[('docs\\\\', 0, b'', 0, 0), ('first.txt', 1, b'first', None, None)]"
entries+=" + [('skipped-%06d-' % i + 'n' * 160, 7, b'', 0, 0) if i % 2 else ('many\\\\', 0, b'', 0, 0) for i in range(99997)]"
entries+=" + [('docs\\\\last.txt', 1, b'last', None, None)]"
split_case many-entries "$entries" "$EXIT_COMPLETED"
expect_eq "$BOXES" "" "many-entries: messages"
expect_eq "$(cat "$inst/first.txt")" "first" "many-entries: first.txt"
expect_eq "$(cat "$inst/docs/last.txt")" "last" "many-entries: docs/last.txt"
[ -d "$inst/many" ] || fail "many-entries: the folder entry was not made"
expect_eq "$(program_files_installed | wc -l)" 2 "many-entries: files installed"
echo "PASS"
