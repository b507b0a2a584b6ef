#!/usr/bin/env bash
# The 32-bit smoke set: the shipped programs of the win32 preset
# (build/win32/bin/Install.exe and Uninstall.exe, in installers made by the
# builder of native-release) run under Wine in the Debian 12 i386 guest, in
# one boot (scripts/i386-run.sh; tests/i386/guest_job.sh is the guest's part,
# this script prepares it and judges what it recorded). The cases:
#   unit            the package layer's unit tests built for i686 (win32-tests)
#   silent-install  the example with /Q: files, links, registry, uninstall.dat
#   silent-uninstall  Uninstall.exe /Q: the prefix as before the installation
#   wizard-install  the wizard from the welcome page to Finish, played by
#                   wizard_user.exe (i686) by control number
#   window-uninstall  the uninstaller's window the same way, "delete all"
#   damaged-*       damaged installers (LZMA and JC blocks, a cut-short file):
#                   exit code 2, no damaged file installed
#   large           a file of 2 GiB less one byte (the largest a package
#                   holds), compressible, packed and installed: size, content
# Ends with the line "i386 smoke: N passed, N failed; ..." naming the SHA-256
# of both programs and the commit, also written to build/win32/i386-smoke.txt,
# which scripts/check-installer.sh checks.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
win32=$root/build/win32/bin
qvbuild=$root/build/native-release/bin/qvbuild
damage=$root/build/native/testprograms/damage_installer
for f in "$win32/Install.exe" "$win32/Uninstall.exe" "$qvbuild" "$damage"; do
  [ -f "$f" ] || { echo "i386 smoke: $f is missing (scripts/build.sh native win32 native-release)" >&2; exit 1; }
done
# ini_set, ini_value, copy_example, fail and the control numbers come from the
# steps of the end-to-end tests; no Wine runs on this side.
export QV_BUILD_DIR=$root/build/win32 QV_SOURCE_DIR=$root WINEPREFIX=/nonexistent
source "$root/tests/e2e/wizard_common.sh"
source "$root/tests/e2e/uninstall_common.sh"
source "$root/tests/e2e/hostile_common.sh"
started=$SECONDS

note "the test programs for i686 (win32-tests)"
cmake --preset win32-tests >/dev/null
nice -n 10 cmake --build --preset win32-tests -j2 >"$WORK/win32-tests.log" 2>&1 ||
  { tail -40 "$WORK/win32-tests.log" >&2; fail "building the win32-tests programs"; }
tests32=$root/build/win32-tests

guest=$root/build/i386-smoke
rm -rf "$guest"
P=$guest/programs
mkdir -p "$P/silent" "$P/wizard" "$P/damaged" "$P/large"
cp "$tests32/tests/package_tests.exe" "$tests32/testprograms/wizard_user.exe" \
  "$tests32/testprograms/answer_message_box.exe" "$P/"

# build DIR OUT [ARGS...]: DIR/setup and DIR/program packed with the shipped
# programs as OUT.
build() {
  local dir=$1 out=$2
  shift 2
  "$qvbuild" build --setup "$dir/setup" --program "$dir/program" --stub "$win32/Install.exe" --out "$out" "$@" \
    >"$dir/qvbuild.log" 2>&1 || { cat "$dir/qvbuild.log" >&2; fail "qvbuild build $out"; }
}

note "the installers"
SILENT_FOLDER='Program Files/Quorvel Demo'
silent=$(copy_example silent)
ini_set "$silent/setup/setup.ini" Task NoUninstall 0
ini_set "$silent/setup/setup.ini" StartMenue Unistall 1
build "$silent" "$P/silent/QvSilent.exe"
SILENT_GUID=$(ini_value "$silent/setup/setup.ini" Info GUID)

WIZARD_FOLDER=QvWizard32 WIZARD_NAME=QvWizard32 WIZARD_GUID='{0E2E5111-0026-4C1A-9E00-51E2E0002601}'
wizard=$(copy_example wizard)
ini=$wizard/setup/setup.ini
ini_set "$ini" Info GUID "$WIZARD_GUID"
ini_set "$ini" Settings DefaultDir "C:\\$WIZARD_FOLDER"
ini_set "$ini" StartMenue DefaultDir "$WIZARD_NAME"
ini_set "$ini" StartMenue ProgLink "$WIZARD_NAME"
ini_set "$ini" Task NoUninstall 0
ini_set "$ini" Task RegisterUninstall 1
ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$WIZARD_NAME|InstallDir|%InstallDir%"
build "$wizard" "$P/wizard/QvWizard.exe"
printf '%s\n' "${TO_INSTALL_PAGE[@]}" "${INSTALL_STEPS[@]}" "text:$STATUS:Installation completed" \
  "printitems:$STEPS" "click:$FINISH" >"$P/wizard/install.steps"
printf '%s\n' "window:$U_WINDOW" "text:$U_PROGRAM:$WIZARD_NAME" "checked:$U_DELETE_ALL:0" "shown:$U_READY:0" \
  "check:$U_DELETE_ALL:1" "click:$U_OK" "shown:$U_READY:1" "text:$U_STATUS:Uninstalling completed." \
  "click:$U_READY" >"$P/wizard/uninstall.steps"

DAMAGED_FOLDER=QvDamaged32
damaged_cases=("lzma-checksum checksum" "jc-checksum checksum --method jc" "truncated truncate=100")
for line in "${damaged_cases[@]}"; do
  read -r name kind method <<<"$line"
  dir=$(example_at "damaged-$name" '{0E2E5111-0026-4C1A-9E00-51E2E0002602}' "C:\\$DAMAGED_FOLDER")
  # shellcheck disable=SC2086
  build "$dir" "$P/damaged/$name.exe" $method
  "$damage" "$P/damaged/$name.exe" "$kind" || fail "damage_installer $kind"
done

LARGE_FOLDER=QvLarge32 LARGE_NAME=large.bin LARGE_SIZE=2147483647
LARGE_LINE='A file of the largest size that a package holds, for the 32-bit installer.'
large=$(example_at large '{0E2E5111-0026-4C1A-9E00-51E2E0002603}' "C:\\$LARGE_FOLDER")
(yes "$LARGE_LINE" || true) | head -c "$LARGE_SIZE" >"$large/program/$LARGE_NAME"
t=$SECONDS
# The fastest level: what counts is the installer's way through 2 GiB, not the
# packed size (about 0.6 MB either way).
build "$large" "$P/large/QvLarge.exe" --level 1
rm -f "$large/program/$LARGE_NAME"
note "the large installer: $(stat -c %s "$P/large/QvLarge.exe") bytes, packed in $((SECONDS - t)) s"

cat >"$P/cases.env" <<EOF
SILENT_FOLDER='$SILENT_FOLDER'
WIZARD_FOLDER='$WIZARD_FOLDER'
DAMAGED_FOLDER='$DAMAGED_FOLDER'
DAMAGED_TITLE='$DAMAGED_TITLE'
LARGE_FOLDER='$LARGE_FOLDER'
LARGE_NAME='$LARGE_NAME'
LARGE_SIZE=$LARGE_SIZE
LARGE_LINE='$LARGE_LINE'
EOF
prepared=$((SECONDS - started))

note "the guest's boot"
guest_status=0
bash "$root/scripts/i386-run.sh" "$guest" "$root/tests/i386/guest_job.sh" "${QV_I386_SECONDS:-2700}" ||
  guest_status=$?
O=$guest/out

# What each case found: a case fails on its first failed check, and the
# others are still judged.
passed=0 failed=0 current= case_failed=0
begin() {
  finish
  current=$1 case_failed=0
}
finish() {
  [ -n "$current" ] || return 0
  if [ "$case_failed" = 0 ]; then
    echo "PASS: $current"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  current=
}
check() {  # check WHAT COMMAND...: the command must succeed
  local what=$1
  shift
  [ "$case_failed" = 0 ] || return 0
  "$@" >/dev/null 2>&1 && return 0
  echo "FAIL: $current: $what"
  case_failed=1
}
rc_is() { [ "$(cat "$O/$1.rc" 2>/dev/null)" = "$2" ]; }
wizard_exit_is() { tr -d '\r' <"$O/$1.out" | grep -qx "exit=$2"; }
listed() { grep -qF -- "$2" "$O/$1.files"; }
not_listed() { ! grep -qF -- "$2" "$O/$1.files"; }
sha_of() { sha256sum "$1" | cut -d' ' -f1; }
no_files() { ! grep '  \./' "$O/$1.sha256" | grep -qv '  \./uninstall\.dat$'; }
# no_damaged_file NAME: the damaged block is the first packed one: one of the
# program files at least is missing, and the others are as packed.
no_damaged_file() {
  local f missing=0
  for f in readme.txt docs/manual.txt settings.ini Uninstall.exe; do
    if grep -q "  ./$f\$" "$O/$1.sha256"; then
      case $f in
        settings.ini) ;;  # a user task writes into it
        Uninstall.exe) installed_as "$1" "$f" "$win32/Uninstall.exe" || return 1 ;;
        *) installed_as "$1" "$f" "$root/examples/program/$f" || return 1 ;;
      esac
    else
      missing=$((missing + 1))
    fi
  done
  [ "$missing" -ge 1 ]
}
installed_as() { grep -q "^$(sha_of "$3")  ./$2\$" "$O/$1.sha256"; }
reg_is() { [ "$(python3 "$root/tests/i386/state.py" value "$O" "$1" "$2" "$3" | tr -d '\r')" = "$4" ]; }
# same_state BEFORE AFTER [KEY...]: the prefix as it was; the KEYs of registry
# records may stay behind empty (their values are removed, never the keys).
same_state() { python3 "$root/tests/i386/state.py" same "$O" "$@" >"$O/same-$1-$2.diff"; }
shown_diff() { cat "$O/same-$1-$2.diff" 2>/dev/null || true; }
output_tail() { tail -15 "$O/$1.out" 2>/dev/null | sed 's/^/    /' || true; }

uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
menu='/Start Menu/Programs/'

begin unit
check "exit code $(cat "$O/unit.rc" 2>/dev/null)" rc_is unit 0
check "no gtest summary" grep -q '^\[  PASSED  \]' "$O/unit.out"
[ "$case_failed" = 0 ] || output_tail unit
finish

begin silent-install
check "exit code $(cat "$O/silent-install.rc" 2>/dev/null), expected 0" rc_is silent-install 0
for f in readme.txt docs/manual.txt; do
  check "$f installed as packed" installed_as silent-installed "$f" "$root/examples/program/$f"
done
check "the user task's copy of setup-readme.txt" installed_as silent-installed docs/setup-readme.txt \
  "$root/examples/setup/readme.txt"
check "Uninstall.exe is the shipped one" installed_as silent-installed Uninstall.exe "$win32/Uninstall.exe"
check "uninstall.dat's ProgDir" [ "$(ini_value "$O/silent-uninstall.dat" Settings ProgDir 2>/dev/null)" = \
  "C:\\${SILENT_FOLDER//\//\\}\\" ]
check "the desktop link" listed after-silent-install "/Desktop/Quorvel Demo.lnk"
check "the start-menu link" listed after-silent-install "${menu}Quorvel Demo/Quorvel Demo.lnk"
check "the start-menu link in the subfolder" listed after-silent-install "${menu}Quorvel Demo/Documentation/Manual.lnk"
check "the user task's registry value" reg_is after-silent-install 'HKEY_CURRENT_USER\Software\Quorvel Demo' \
  InstallDir '"C:\\Program Files\\Quorvel Demo\\"'
check "the uninstall entry" reg_is after-silent-install "$uninstall_key\\$SILENT_GUID" DisplayName '"Quorvel Demo  1.0"'
[ "$case_failed" = 0 ] || output_tail silent-install
finish

begin silent-uninstall
check "exit code $(cat "$O/silent-uninstall.rc" 2>/dev/null), expected 0" rc_is silent-uninstall 0
check "the prefix differs from before the installation" same_state before-silent after-silent-uninstall \
  'HKEY_CURRENT_USER\Software\Quorvel Demo'
[ "$case_failed" = 0 ] || { output_tail silent-uninstall; shown_diff before-silent after-silent-uninstall; }
finish

begin wizard-install
check "wizard_user.exe: a step failed or the installer's exit code is not 0" wizard_exit_is wizard-install 0
check "wizard_user.exe's exit code $(cat "$O/wizard-install.rc" 2>/dev/null)" rc_is wizard-install 0
check "the step list" grep -qF 'Copy Program Files   -->   *** Completed ***' "$O/wizard-install.out"
for f in readme.txt docs/manual.txt; do
  check "$f installed as packed" installed_as wizard-installed "$f" "$root/examples/program/$f"
done
check "Uninstall.exe is the shipped one" installed_as wizard-installed Uninstall.exe "$win32/Uninstall.exe"
check "uninstall.dat" grep -q ' ./uninstall.dat$' "$O/wizard-installed.sha256"
check "the desktop link" listed after-wizard-install "/Desktop/$WIZARD_NAME.lnk"
check "the start-menu link" listed after-wizard-install "$menu$WIZARD_NAME/$WIZARD_NAME.lnk"
check "the user task's registry value" reg_is after-wizard-install "HKEY_CURRENT_USER\\Software\\$WIZARD_NAME" \
  InstallDir "\"C:\\\\$WIZARD_FOLDER\\\\\""
check "the previous-installation key" reg_is after-wizard-install "HKEY_CURRENT_USER\\Software\\Quorvel\\$WIZARD_GUID" \
  InstallDir "\"C:\\\\$WIZARD_FOLDER\\\\\""
check "the uninstall entry" reg_is after-wizard-install "$uninstall_key\\$WIZARD_GUID" DisplayName '"Quorvel Demo  1.0"'
[ "$case_failed" = 0 ] || output_tail wizard-install
finish

begin window-uninstall
check "wizard_user.exe: a step failed or the uninstaller's exit code is not 0" wizard_exit_is window-uninstall 0
check "the prefix differs from before the installation" same_state after-silent-uninstall after-window-uninstall \
  "HKEY_CURRENT_USER\\Software\\$WIZARD_NAME"
[ "$case_failed" = 0 ] || { output_tail window-uninstall; shown_diff after-silent-uninstall after-window-uninstall; }
finish

for line in "${damaged_cases[@]}"; do
  read -r name kind method <<<"$line"
  begin "damaged-$name"
  check "exit code $(cat "$O/damaged-$name.rc" 2>/dev/null), expected $EXIT_DAMAGED" rc_is "damaged-$name" "$EXIT_DAMAGED"
  told=$(cat "$O/damaged-$name.box" 2>/dev/null | tr -d '\r' || true)
  check "the damage told: $told" [ "$told" = "$DAMAGED_TEXT" ]
  # The damaged block is the first file's: it must not be there; the start-up
  # finds a cut-short installer before anything is installed.
  if [ "$kind" = checksum ]; then
    check "a damaged file was installed" no_damaged_file "damaged-$name"
  else
    check "files were installed" no_files "damaged-$name"
  fi
  [ "$case_failed" = 0 ] || output_tail "damaged-$name"
  finish
done

begin large
check "exit code $(cat "$O/large-install.rc" 2>/dev/null), expected 0" rc_is large-install 0
check "size $(cat "$O/large.size" 2>/dev/null), expected $LARGE_SIZE" [ "$(cat "$O/large.size" 2>/dev/null)" = "$LARGE_SIZE" ]
check "content: $(cat "$O/large.cmp" 2>/dev/null)" rc_is large-content 0
[ "$case_failed" = 0 ] || output_tail large-install
finish

echo "== times (seconds from the job's start): preparation $prepared s on this side"
cat "$O/times" 2>/dev/null | sed 's/^/  /' || true
[ "$guest_status" = 0 ] || echo "FAIL: the guest's job ended with $guest_status"
summary="i386 smoke: $passed passed, $failed failed; Install.exe sha256 $(sha_of "$win32/Install.exe");"
summary+=" Uninstall.exe sha256 $(sha_of "$win32/Uninstall.exe"); commit $(git -C "$root" describe --always --dirty --abbrev=40 2>/dev/null || echo none)"
echo "$summary" | tee "$root/build/win32/i386-smoke.txt"
[ "$failed" = 0 ] && [ "$guest_status" = 0 ] && [ "$passed" -gt 0 ]
