#!/usr/bin/env bash
# Settings.Split: the program files travel in a ".pkj" file beside the
# installer (its name with ".exe" replaced), not inside it; the silent
# installation takes them from there.
source "$(dirname "$0")/silent_common.sh"

GUID='{0E2E5111-0006-4C1A-9E00-51E2E0000006}'
dir=$(copy_example split)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir '%ProgramFiles%QV Split'
ini_set "$ini" Settings Split 1
ini_set "$ini" StartMenue ProgLink ''
ini_set "$ini" Task StartMenu 0
ini_set "$ini" Task Desktop 0
ini_set "$ini" UserTask Number 0
build_installer "$dir" QvSplit.exe
[ -f "$dir/QvSplit.pkj" ] || fail "the builder wrote no QvSplit.pkj"
if qvbuild list "$dir/QvSplit.exe" | tr -d '\r' | grep -q 'setup\.pck$'; then
  fail "the installer carries setup.pck although Settings.Split is set"
fi

I='C:\Program Files\QV Split\'
on_exit "rm -rf '$(host_path "$I")'"

note "install from the .pkj"
run_installer "$dir/QvSplit.exe" /Q || fail "Install.exe /Q exited with $?"
inst=$(host_path "$I")
for f in readme.txt docs/manual.txt settings.ini; do
  cmp "$dir/program/$f" "$inst/$f" || fail "$f was not installed from the .pkj"
done
expect_eq "$(ini_value "$inst/uninstall.dat" Settings ProgDir)" "$I" "ProgDir"
echo "PASS"
