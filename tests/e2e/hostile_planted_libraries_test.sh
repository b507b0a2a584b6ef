#!/usr/bin/env bash
# Library planting: a downloaded Install.exe often lies in a folder full of
# other downloads. Copies of a marker library (it leaves NAME.loaded beside
# itself when loaded) are planted next to the installer under the names of
# the libraries it loads by name and of those that Windows loads on behalf of
# a GUI program. A whole silent installation (extraction, links through COM,
# registry, user tasks) must load none of them and complete.
#
# Which planted names the test can show at all depends on the loader: a
# by-name load from a program without any restriction (load_by_name.exe, in
# the same folder) tells which of them this loader would take from the
# program's folder; the test prints that list and needs it not to be empty.
# A program with the installer's static imports and nothing else shows what
# the loader takes before any code of a program runs; those names are printed
# and left out of the installation's folder.
source "$(dirname "$0")/silent_common.sh"
source "$(dirname "$0")/hostile_common.sh"
note "start"

planted=(
  version.dll uxtheme.dll dwmapi.dll comctl32.dll riched20.dll riched32.dll msftedit.dll cryptbase.dll
  cryptsp.dll userenv.dll profapi.dll propsys.dll oleacc.dll clbcatq.dll apphelp.dll setupapi.dll
  winmm.dll msimg32.dll dbghelp.dll shfolder.dll secur32.dll sspicli.dll wtsapi32.dll netapi32.dll
  mpr.dll linkinfo.dll ntshrui.dll windowscodecs.dll textshaping.dll wldp.dll ntmarta.dll urlmon.dll
  iertutil.dll wininet.dll msi.dll sxs.dll edputil.dll samcli.dll srvcli.dll cscapi.dll dnsapi.dll
  iphlpapi.dll shcore.dll kernel.appcore.dll bcrypt.dll powrprof.dll
)

I='C:\QV Planted'
NAME='QV Planted'
note_shell_folders
inst=$(host_path "$I")
menu=$(host_path "$PROGRAMS_MENU\\$NAME")
on_exit "rm -rf '$inst' '$menu'"

dir=$(plain_example planted "$I")
ini=$dir/setup/setup.ini
# Links through the shell's COM objects, a registry value, a preference file
# and a file copy: the installation uses every service it has.
ini_set "$ini" Task StartMenu 1
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" UserTask Number 3
ini_set "$ini" UserTask Task1 "1|Manual|docs\\manual.txt|-1||"
ini_set "$ini" UserTask Task2 "8|settings.ini|Paths|StartMenu|%StartMenuDir%"
ini_set "$ini" UserTask Task3 "5|setup-readme.txt|readme.txt|%InstallDir%docs\\"
build_installer "$dir" Install.exe

run=$WORK/downloads
mkdir -p "$run"
cp "$dir/Install.exe" "$run/Install.exe"
cp "$TEST_PROGRAMS/load_by_name.exe" "$run/load_by_name.exe"
for n in "${planted[@]}"; do cp "$TEST_PROGRAMS/planted_marker.dll" "$run/$n"; done

note "which planted names a by-name load takes here"
taken=()
for n in "${planted[@]}"; do
  (cd "$run" && wine64 load_by_name.exe "$n" >/dev/null 2>&1) || true
  if [ -e "$run/$n.loaded" ]; then taken+=("$n"); fi
  rm -f "$run/$n.loaded"
done
echo "a by-name load without restriction takes the planted: ${taken[*]}"
[ "${#taken[@]}" -gt 0 ] || fail "this loader takes no planted library, so the test would show nothing"
rm -f "$run/load_by_name.exe"

# What the loader itself takes while it resolves Install.exe's static imports,
# before the program runs: no program can refuse those, and on Windows they
# are known DLLs that are never looked for beside a program. They are named
# here and not planted for the installation (a planted library without the
# functions forwarded to it would end the run in a crash, not a test).
note "what the loader takes before a program with the installer's imports runs"
cp "$TEST_PROGRAMS/static_imports.exe" "$run/static_imports.exe"
x86_64-w64-mingw32-objdump -p "$run/Install.exe" | awk '/DLL Name:/ {print tolower($3)}' | sort >"$WORK/install.imports"
x86_64-w64-mingw32-objdump -p "$run/static_imports.exe" | awk '/DLL Name:/ {print tolower($3)}' | sort >"$WORK/probe.imports"
comm -23 "$WORK/install.imports" "$WORK/probe.imports" | grep -q . &&
  fail "static_imports.exe lacks imports of Install.exe: $(comm -23 "$WORK/install.imports" "$WORK/probe.imports")"
(cd "$run" && wine64 static_imports.exe >/dev/null 2>&1) || fail "static_imports.exe did not run"
loader_taken=()
kept=()
for n in "${planted[@]}"; do
  if [ -e "$run/$n.loaded" ]; then loader_taken+=("$n"); rm -f "$run/$n" "$run/$n.loaded"; else kept+=("$n"); fi
done
echo "the loader takes before any program code runs: ${loader_taken[*]:-none}"
rm -f "$run/static_imports.exe"

note "the installation beside ${#kept[@]} planted libraries"
run_watched "$run" "$run/Install.exe" /Q
expect_no_crash "planted"
expect_eq "$BOXES" "" "planted: messages"
expect_eq "$CODE" "$EXIT_COMPLETED" "planted: the exit code"
loaded=$(cd "$run" && ls -- *.loaded 2>/dev/null || true)
[ -z "$loaded" ] || fail "the installer loaded planted libraries: $(echo $loaded)"
for f in readme.txt docs/manual.txt settings.ini; do
  [ -f "$inst/$f" ] || fail "the installation is incomplete: $f is missing"
done
[ -f "$menu/Manual.lnk" ] || fail "the start-menu link was not made (the shell's link object did not run)"
echo "PASS"
