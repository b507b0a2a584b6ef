#!/usr/bin/env bash
# The package builder's refusals and outputs: bad input gives a clear message,
# exit code 1 and nothing at the output path; an output that would harm an
# input, or that cannot be written, and an installer program that is not one
# are refused before anything is written; a split build writes the .pkj;
# installers damaged by the test helper are refused by verify; pack, list and
# extract agree; the command-line conventions hold. The cases run with the native builder when one is built
# (build/native, as the test suite builds it; Wine starts slowly), and a
# selection of them with the Windows builder under Wine. Links that leave
# their folder exist only on the host, so that case is native only.
set -euo pipefail
: "${QV_BUILD_DIR:?}" "${QV_SOURCE_DIR:?}"
build=$QV_BUILD_DIR
native=${QV_NATIVE_QVBUILD:-$QV_SOURCE_DIR/build/native/bin/qvbuild}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
mode=wine
win() { if [ "$mode" = wine ]; then winepath -w "$1" 2>/dev/null; else echo "$1"; fi; }
qvbuild() {
  if [ "$mode" = wine ]; then
    wine64 "$build/bin/qvbuild.exe" "$@" 2>&1 | tr -d '\r'
    return "${PIPESTATUS[0]}"
  fi
  "$native" "$@" 2>&1
}
passed=0

fresh() {  # fresh copies of the examples in $work/case, and of the installer programs
  rm -rf "$work/case"
  mkdir -p "$work/case/out" "$work/case/stub"
  cp -r "$QV_SOURCE_DIR/examples/setup" "$work/case/setup"
  cp -r "$QV_SOURCE_DIR/examples/program" "$work/case/program"
  cp "$build/bin/Install.exe" "$build/bin/Uninstall.exe" "$work/case/stub/"
}
build_case() {  # extra builder arguments; $setup_dir, $stub, $out (a name in out/) or $outpath choose the files
  qvbuild build --setup "$(win "${setup_dir:-$work/case/setup}")" --program "$(win "$work/case/program")" \
    --stub "$(win "${stub:-$work/case/stub/Install.exe}")" --out "$(win "${outpath:-$work/case/out/${out:-Install.exe}}")" \
    --no-progress "$@"
}
# The test helper that damages a finished installer: the host's build when
# the builder runs natively, else the Windows one.
damage_installer() {
  local helper=${QV_NATIVE_DAMAGE_INSTALLER:-$QV_SOURCE_DIR/build/native/testprograms/damage_installer}
  if [ "$mode" = native ] && [ -x "$helper" ]; then
    "$helper" "$@"
  else
    wine64 "$build/testprograms/damage_installer.exe" "$(win "$1")" "$2"
  fi
}
# Every file under $work/case with its checksum: a refused build changes none
# and adds none.
snapshot() { (cd "$work/case" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
expect_untouched_refusal() {  # what, expected message part, extra builder arguments
  local what=$1 message=$2 before output status=0
  shift 2
  before=$(snapshot)
  output=$(build_case "$@") || status=$?
  [ "$status" -eq 1 ] || fail "$what: exit code $status, expected 1 ($output)"
  grep -qF -- "$message" <<<"$output" || fail "$what: message lacks \"$message\": $output"
  [ "$(snapshot)" = "$before" ] || fail "$what: files changed or left behind: $(diff <(echo "$before") <(snapshot))"
  passed=$((passed + 1))
}
expect_refusal() {  # what, expected message part
  local output status=0
  output=$(build_case) || status=$?
  [ "$status" -eq 1 ] || fail "$1: exit code $status, expected 1 ($output)"
  grep -qF -- "$2" <<<"$output" || fail "$1: message lacks \"$2\": $output"
  [ -z "$(ls -A "$work/case/out")" ] || fail "$1: left $(ls "$work/case/out") behind"
  passed=$((passed + 1))
}

run_cases() {  # all | some
fresh; rm "$work/case/setup/setup.ini"
expect_refusal "missing setup.ini" "setup.ini: missing"
if [ "$1" = all ]; then
  fresh; touch "$work/case/program/日本語.txt"
  expect_refusal "name outside Windows-1252" "Windows-1252 cannot hold"
  fresh; truncate -s 2G "$work/case/program/big.bin"
  expect_refusal "file of 2 GiB" "2 GiB or more"
fi
fresh; touch "$work/case/program/nul.txt"
expect_refusal "device name" "device name"
if [ "$1" = all ]; then
  fresh; mkdir "$work/case/setup/images"
  expect_refusal "sub-folder in the setup folder" "cannot hold sub-folders"
  fresh; sed -i 's/Split = 0/Split = 1/' "$work/case/setup/setup.ini"
  out=Install.EXE expect_refusal "split without .exe in the name" "must hold \".exe\""
fi

# A good build, then the same installer given as the program to append to.
fresh
build_case >/dev/null || fail "the examples do not build"
cp "$work/case/out/Install.exe" "$work/packaged.exe"
rm -f "$work/case/out/"*
stub=$work/packaged.exe expect_refusal "installer that carries a package" "already carries a package"

# Outputs that would harm an input, or cannot be written: refused before
# anything is read or written, every file as it was. Rows: what, the output
# path, the message.
fresh
ln "$work/case/stub/Install.exe" "$work/case/out/hard-link.exe"
ln -s "$work/case/setup" "$work/case/setup-link"
echo "a file, not a folder" >"$work/case/plain-file"
while IFS='|' read -r what path message; do
  outpath=$path expect_untouched_refusal "output: $what" "$message"
done <<ROWS
the installer program|$work/case/stub/Install.exe|is the installer program
the uninstaller|$work/case/stub/Uninstall.exe|is the uninstaller
setup.ini|$work/case/setup/setup.ini|lies inside the setup folder
a program file|$work/case/program/readme.txt|lies inside the program folder
a new file in the program folder|$work/case/program/Install.exe|lies inside the program folder
the setup folder through ..|$work/case/out/../setup/Install.exe|lies inside the setup folder
a missing folder|$work/case/nowhere/Install.exe|the output folder does not exist
a file as the folder|$work/case/plain-file/Install.exe|is not a folder
a folder as the output|$work/case/out|is a folder; give the name of the file to write
ROWS
if [ "$mode" = native ]; then
  while IFS='|' read -r what path message; do
    outpath=$path expect_untouched_refusal "output: $what" "$message"
  done <<ROWS
the setup folder through a link|$work/case/setup-link/Install.exe|lies inside the setup folder
a second name of the installer program|$work/case/out/hard-link.exe|is the installer program
a folder that takes no files|/proc/Install.exe|/proc: the output cannot be written in this folder (
ROWS
else
  # Windows compares names without regard to case.
  outpath=$work/case/SETUP/Install.exe expect_untouched_refusal "output: the setup folder in capitals" \
    "lies inside the setup folder"
fi
# Installer programs that are not one. Rows: what, the file, the message.
head -c 40000 "$build/bin/Install.exe" >"$work/case/stub/cut.exe"
while IFS='|' read -r what file message; do
  stub=$file expect_untouched_refusal "installer program: $what" "$message"
done <<ROWS
a text file|$work/case/program/readme.txt|not a Windows program
the uninstaller, a program without the mark|$work/case/stub/Uninstall.exe|without the installer's mark
a console program|$build/bin/qvbuild.exe|a console program
a program cut short|$work/case/stub/cut.exe|cut-short
ROWS

# Reproducible: the entries the builder makes itself (setup.pck, the first
# uninstall.dat) take the newest last-write time of the packed files, or
# SOURCE_DATE_EPOCH, never the clock. The same inputs give the same bytes.
entry_time() {  # installer, entry name: its last-write FILETIME as list shows it
  qvbuild list "$(win "$1")" | awk -F'\t' -v name="$2" '$NF == name { print $(NF - 1); exit }'
}
fresh
find "$work/case" -exec touch -d @1700000000.5 {} +
touch -d @1700000123 "$work/case/program/readme.txt"  # the newest input
build_case >/dev/null || fail "reproducible: first build"
mv "$work/case/out/Install.exe" "$work/first.exe"
sleep 1.1
build_case >/dev/null || fail "reproducible: second build"
cmp "$work/first.exe" "$work/case/out/Install.exe" || fail "two builds of the same inputs differ"
for name in setup.pck uninstall.dat; do
  [ "$(entry_time "$work/first.exe" "$name")" = 133444737230000000 ] ||
    fail "$name: time $(entry_time "$work/first.exe" "$name"), not the newest input's (133444737230000000)"
done
rm -f "$work/case/out/"*
build_case >/dev/null || fail "reproducible: build after a pause"
cmp "$work/first.exe" "$work/case/out/Install.exe" || fail "a build after a pause differs"
rm -f "$work/case/out/"*
SOURCE_DATE_EPOCH=1234567890 build_case >/dev/null || fail "SOURCE_DATE_EPOCH: build"
mv "$work/case/out/Install.exe" "$work/epoch.exe"
SOURCE_DATE_EPOCH=1234567890 build_case >/dev/null || fail "SOURCE_DATE_EPOCH: second build"
cmp "$work/epoch.exe" "$work/case/out/Install.exe" || fail "two builds with SOURCE_DATE_EPOCH differ"
for name in setup.pck uninstall.dat; do  # the epoch, not the newest input's time
  [ "$(entry_time "$work/epoch.exe" "$name")" = 128790414900000000 ] ||
    fail "$name: time $(entry_time "$work/epoch.exe" "$name") with SOURCE_DATE_EPOCH=1234567890"
done
# From a copy: every file and folder time after SOURCE_DATE_EPOCH is clamped
# to it, so a copy of the same folders (new times, new creation times) gives
# the same bytes; without it the copy's times show.
rm -rf "$work/original" "$work/case/out/"*
mkdir "$work/original"
mv "$work/case/setup" "$work/case/program" "$work/original/"
cp -r "$work/original/setup" "$work/original/program" "$work/case/"
touch -d @1700000999 "$work/case/program/readme.txt"
SOURCE_DATE_EPOCH=1234567890 build_case >/dev/null || fail "SOURCE_DATE_EPOCH: build of a copy"
cmp "$work/epoch.exe" "$work/case/out/Install.exe" || fail "two builds of copies with SOURCE_DATE_EPOCH differ"
[ "$(entry_time "$work/case/out/Install.exe" readme.txt)" = 128790414900000000 ] ||
  fail "readme.txt: time $(entry_time "$work/case/out/Install.exe" readme.txt), not clamped to SOURCE_DATE_EPOCH"
rm -f "$work/case/out/"*
build_case >/dev/null || fail "reproducible: build of a copy without SOURCE_DATE_EPOCH"
cmp -s "$work/first.exe" "$work/case/out/Install.exe" && fail "the copy's own times did not reach the package"
rm -f "$work/case/out/"*
SOURCE_DATE_EPOCH=yesterday expect_refusal "SOURCE_DATE_EPOCH that is no number" "SOURCE_DATE_EPOCH"
passed=$((passed + 1))

# Split: the program package beside the installer, found by verify.
fresh; sed -i 's/Split = 0/Split = 1/' "$work/case/setup/setup.ini"
build_case >/dev/null || fail "split build failed"
[ -f "$work/case/out/Install.pkj" ] || fail "split build wrote no Install.pkj"
qvbuild list "$(win "$work/case/out/Install.exe")" | grep -q 'setup\.pck' && fail "split installer carries setup.pck"
qvbuild verify "$(win "$work/case/out/Install.exe")" | grep -q 'Install.pkj' || fail "verify did not check Install.pkj"
passed=$((passed + 1))

# The setup folder is checked before anything is packed: a mistake that would
# make an installer do the wrong thing silently is refused with its file, line
# and fix; a warning is printed, and --strict refuses it too.
ini=$work/case/setup/setup.ini
fresh; printf '\xff\xfe[\0S\0' >"$ini"
expect_refusal "UTF-16 setup.ini" "setup.ini: error: UTF-16 text (byte-order mark FF FE)"
fresh; sed -i 's/^DefaultDir = .*/DefaultDir = %ProgramFiles%/' "$ini"
expect_refusal "no program folder name" \
  'setup.ini:7: error: Settings.DefaultDir "%ProgramFiles%" names no program folder: the installer would unpack'
if [ "$1" = all ]; then
  fresh; rm "$work/case/setup/deutsch.lng"
  expect_refusal "missing language file" 'setup.ini:4: error: Settings.Language names "deutsch.lng", which the setup folder lacks'
  fresh; sed -i 's/^Titel = .*/Titel = Manuel fran\xc3\xa7ais/' "$ini"
  expect_refusal "UTF-8 without its mark" "setup.ini:12: error: UTF-8 text without byte-order mark"
fi
fresh; sed -i 's/^\[StartMenue\]/[StartMenu]/' "$ini"
output=$(qvbuild check --setup "$(win "$work/case/setup")" --program "$(win "$work/case/program")") ||
  fail "check refused a folder with warnings only: $output"
grep -qF "warning: StartMenu.ProgLink: unknown key; did you mean StartMenue.ProgLink?" <<<"$output" ||
  fail "check: no suggestion for the misspelt group's key: $output"
build_case >/dev/null || fail "a folder with warnings only did not build"
rm -f "$work/case/out/"*
status=0
output=$(build_case --strict) || status=$?
[ "$status" -eq 1 ] && grep -qF "error: StartMenu.ProgLink: unknown key" <<<"$output" ||
  fail "--strict: exit code $status, $output"
[ -z "$(ls -A "$work/case/out")" ] || fail "--strict: left $(ls "$work/case/out") behind"
passed=$((passed + 1))

# The author's traps: the example passes even --strict (its language files set
# every text whose default names the tool); a macro in the wrong case refuses
# the build; a text left at a default that names the tool is a warning that
# names the key.
fresh
output=$(qvbuild check --strict --setup "$(win "$work/case/setup")" --program "$(win "$work/case/program")") ||
  fail "check --strict refused the example: $output"
sed -i 's/^DefaultDir = %ProgramFiles%/DefaultDir = %programfiles%/' "$ini"
expect_refusal "folder macro in the wrong case" \
  'setup.ini:7: error: Settings.DefaultDir: %programfiles% is no macro of the installer, which knows %ProgramFiles%'
fresh; sed -i '/^RunProg = /d' "$work/case/setup/english.lng"
output=$(qvbuild check --setup "$(win "$work/case/setup")" --program "$(win "$work/case/program")") ||
  fail "check refused a text left at its default: $output"
grep -qF 'english.lng: warning: Page05.RunProg is not set, so the end user reads "Start program after closing Quorvel."' \
  <<<"$output" || fail "check: no warning for the tool's name in Page05.RunProg: $output"
passed=$((passed + 1))

# --set changes the packed copy of setup.ini only; the installer reads the
# value from it.
fresh
build_case --set Info.Version=9.8.7 --set Settings.Split=1 >/dev/null || fail "--set: the build failed"
grep -q '^Version = 1.0' "$ini" || fail "--set changed the setup folder"
[ -f "$work/case/out/Install.pkj" ] || fail "--set Settings.Split=1: no Install.pkj (the build read another setup.ini)"
qvbuild extract "$(win "$work/case/out/Install.exe")" "$(win "$work/case/x")" >/dev/null || fail "--set: extract"
tr -d '\r' <"$work/case/x/setup.ini" | grep -qx 'Version = 9.8.7' || fail "--set: the packed setup.ini: $(cat "$work/case/x/setup.ini")"
passed=$((passed + 1))

# Damaged after building: verify refuses each one.
damages="checksum setup-checksum data-start truncate=100 group-size"
[ "$1" = all ] || damages=checksum
for damage in $damages; do
  fresh
  head -c 100000 /dev/zero >"$work/case/program/zeros.bin"  # something that surely packs
  cp "$build/bin/Uninstall.exe" "$work/case/program/remove64.exe"  # a group with the x64 fields apart
  build_case >/dev/null || fail "$damage: the installer to damage was not built"
  qvbuild verify "$(win "$work/case/out/Install.exe")" >/dev/null || fail "$damage: refused before the damage"
  damage_installer "$work/case/out/Install.exe" "$damage" || fail "$damage: damage_installer failed"
  status=0
  qvbuild verify "$(win "$work/case/out/Install.exe")" >/dev/null || status=$?
  [ "$status" -eq 1 ] || fail "$damage: verify said $status"
  passed=$((passed + 1))
done

# pack, list and extract agree on a stand-alone package, for each method:
# the default (LZMA, solid groups), LZMA file by file, and the JC blocks. Two
# x64 programs get the x64 filter with its fields apart.
for method in "" "--solid off" "--method jc"; do
  fresh; mkdir "$work/case/program/empty"
  for i in 1 2 3; do seq 1 2000 | sed "s/^/line $i: /" >"$work/case/program/text$i.txt"; done
  cp "$build/bin/Install.exe" "$work/case/program/setup64.exe"
  cp "$build/bin/Uninstall.exe" "$work/case/program/remove64.exe"
  # shellcheck disable=SC2086
  qvbuild pack "$(win "$work/case/program")" --out "$(win "$work/case/out/p.pck")" --no-progress $method >/dev/null ||
    fail "pack $method failed"
  listing=$(qvbuild list "$(win "$work/case/out/p.pck")" | tr -d '\r')
  grep -qP '^folder\t0\t0\t-\t-\t\d+\t\d+\tempty\\$' <<<"$listing" || fail "list $method lacks the empty folder"
  case $method in
    "") grep -qP '^group\t\d+\t\d+\tlzma\t1\t' <<<"$listing" || fail "list shows no group: $listing"
        grep -qP '^file\t24893\t0\tlzma\t\d+\t\d+\t\d+\ttext2\.txt$' <<<"$listing" || fail "list shows text2.txt outside the group"
        grep -qP '^group\t\d+\t\d+\tlzma\+x64fields\t2\t' <<<"$listing" || fail "list shows no group of x64 programs: $listing" ;;
    --solid*) grep -qP '^file\t\d+\t\d+\tlzma\t-\t\d+\t\d+\ttext2\.txt$' <<<"$listing" || fail "list: text2.txt is not an LZMA block"
              grep -qP '^file\t\d+\t\d+\tlzma\+x64fields\t-\t\d+\t\d+\tremove64\.exe$' <<<"$listing" ||
                fail "list: remove64.exe is not an LZMA block with the x64 fields apart: $listing" ;;
    --method*) grep -qP '^file\t\d+\t\d+\tjc\t-\t\d+\t\d+\ttext2\.txt$' <<<"$listing" || fail "list: text2.txt is not a JC block"
               grep -q 'lzma' <<<"$listing" && fail "--method jc made LZMA blocks" ;;
  esac
  qvbuild verify "$(win "$work/case/out/p.pck")" >/dev/null || fail "verify $method refused the package"
  qvbuild extract "$(win "$work/case/out/p.pck")" "$(win "$work/case/x")" >/dev/null || fail "extract $method failed"
  diff -r "$work/case/program" "$work/case/x" || fail "extract $method differs from the packed folder"
  passed=$((passed + 1))
done

# Command-line conventions. Rows: what, the expected exit code, a part of the
# output that must be there, then the arguments (separated by |).
fresh
while IFS='|' read -r what code expected args; do
  IFS='|' read -r -a argv <<<"$args"
  status=0
  output=$(qvbuild "${argv[@]}") || status=$?
  [ "$status" -eq "$code" ] || fail "$what: exit code $status, expected $code ($output)"
  grep -qF -- "$expected" <<<"$output" || fail "$what: output lacks \"$expected\": $output"
  passed=$((passed + 1))
done <<ROWS
the version|0|qvbuild 0.|--version
the overview|0|qvbuild COMMAND --help|--help
build's options|0|--sign-command|build|--help
pack's options|0|usage: qvbuild pack DIR|pack|--help
list's options|0|--human|list|--help
extract's options|0|--program|extract|--help
verify's options|0|usage: qvbuild verify FILE|verify|-h
an unknown command|2|unknown command "bake"|bake
an unknown option|2|unknown option --bogus|verify|--bogus|x
a flag with a value|2|--quiet takes no value|verify|--quiet=yes|x
an option without its value|2|--out needs a value|pack|x|--out
a value out of range, --name=value|2|--level takes 1 to 9|pack|x|--out|y|--level=12
a missing operand|2|takes FILE, got 0 operands|list
a text file to verify|1|not a package|verify|$(win "$work/case/program/readme.txt")
ROWS

# --name=value builds as --name value does, --quiet says nothing at all, and
# --verbose names the installer program's kind.
output=$(qvbuild build --setup="$(win "$work/case/setup")" --program="$(win "$work/case/program")" \
  --stub="$(win "$work/case/stub/Install.exe")" --out="$(win "$work/case/out/Install.exe")" --quiet) ||
  fail "--name=value: build failed: $output"
[ -z "$output" ] || fail "--quiet: the build said: $output"
[ -f "$work/case/out/Install.exe" ] || fail "--name=value: no installer written"
output=$(qvbuild verify "$(win "$work/case/out/Install.exe")")
grep -qF "installer program (64-bit) with a package" <<<"$output" || fail "verify does not say what it is: $output"
output=$(qvbuild verify --quiet "$(win "$work/case/out/Install.exe")") || fail "verify --quiet refused it"
[ -z "$output" ] || fail "verify --quiet said: $output"
rm -f "$work/case/out/Install.exe"
output=$(build_case --verbose) || fail "--verbose: build failed: $output"
grep -qF "the 64-bit installer program" <<<"$output" || fail "--verbose says nothing of the program: $output"
grep -qF "packing program files:" <<<"$output" || fail "--verbose says nothing of the packing: $output"
passed=$((passed + 3))

# extract --program writes what the installation would hold: the program
# files, the uninstaller and the first uninstall.dat.
qvbuild extract --program "$(win "$work/case/out/Install.exe")" "$(win "$work/case/programs")" >/dev/null ||
  fail "extract --program failed"
cmp "$work/case/stub/Uninstall.exe" "$work/case/programs/Uninstall.exe" || fail "extract --program: Uninstall.exe"
[ -s "$work/case/programs/uninstall.dat" ] || fail "extract --program: no uninstall.dat"
rm "$work/case/programs/Uninstall.exe" "$work/case/programs/uninstall.dat"
diff -r "$work/case/program" "$work/case/programs" || fail "extract --program differs from the program folder"
ls "$work/case" | grep -q 'qvbuild-partial' && fail "extract --program left its copy of setup.pck"
passed=$((passed + 1))

# list --human: sizes in units and last-write times as ISO dates in UTC.
touch -d @1700000123 "$work/case/program/readme.txt"
rm -f "$work/case/out/Install.exe"
build_case >/dev/null || fail "list --human: build failed"
line=$(qvbuild list --human "$(win "$work/case/out/Install.exe")" | grep 'readme\.txt$')
grep -qE '^  file +[0-9.]+ (B|KiB) +[0-9.]+ (B|KiB) +[a-z+-]+ +[0-9-]+  2023-11-14T22:15:23Z  readme\.txt$' <<<"$line" ||
  fail "list --human: $line"
passed=$((passed + 1))
}

if [ -x "$native" ]; then
  mode=native
  run_cases all
  mode=wine
  run_cases some
else
  echo "note: no native builder at $native; every case runs under Wine"
  run_cases all
fi
mode=native
if [ -x "$native" ]; then
  fresh; ln -s /etc/hostname "$work/case/program/outside"
  output=$("$native" build --setup "$work/case/setup" --program "$work/case/program" \
    --stub "$build/bin/Install.exe" --out "$work/case/out/Install.exe" 2>&1) && fail "a link out of the folder was taken"
  grep -q "escapes its folder" <<<"$output" || fail "link message: $output"
  fresh; ln -s missing "$work/case/program/dangling"
  output=$("$native" build --setup "$work/case/setup" --program "$work/case/program" \
    --stub "$build/bin/Install.exe" --out "$work/case/out/Install.exe" 2>&1) && fail "a dangling link was taken"
  [ -z "$(ls -A "$work/case/out")" ] || fail "links: left a file behind"
  passed=$((passed + 2))

  # Progress inside one large file: bytes counted while it is packed, before
  # it is written (0 of 1 files, more than 0 MB).
  fresh; mkdir "$work/case/big"
  seq 1 1500000 >"$work/case/big/numbers.txt"
  output=$("$native" pack "$work/case/big" --out "$work/case/out/big.pck" --progress --threads 1 --level 5 2>&1 |
    tr '\r' '\n') || fail "progress: pack failed: $output"
  # The file counts from its start: 1/1 while it is packed, below 100%.
  grep -qE '1/1 files, [0-9.]+/[0-9.]+ MB \(([1-9]|[1-9][0-9])%\)' <<<"$output" ||
    fail "progress: no bytes shown while the one file was packed: $output"
  output=$("$native" pack "$work/case/big" --out "$work/case/out/quiet.pck" --progress --quiet 2>&1)
  grep -q "files, " <<<"$output" || fail "--progress after --quiet shows no progress: $output"
  passed=$((passed + 2))

  # Interrupted (Ctrl-C, a kill): the partial output goes with the builder.
  seq 1 6000000 >"$work/case/big/numbers.txt"
  for signal in INT TERM HUP; do
    rm -f "$work/case/out/"*
    "$native" pack "$work/case/big" --out "$work/case/out/big.pck" --no-progress --level 9 --threads 1 &
    pid=$!
    for _ in $(seq 100); do [ -e "$work/case/out/big.pck.qvbuild-partial" ] && break; sleep 0.05; done
    [ -e "$work/case/out/big.pck.qvbuild-partial" ] || fail "SIG$signal: no partial file while packing"
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -gt 128 ] || fail "SIG$signal: the builder ended with $status, not by the signal"
    [ -z "$(ls -A "$work/case/out")" ] || fail "SIG$signal: left $(ls "$work/case/out")"
    passed=$((passed + 1))
  done
  # setup.ini is read once, from a folder whose path is not ASCII: its Split
  # is what the build acts on.
  fresh; mv "$work/case/setup" "$work/case/sétup ü"
  sed -i 's/Split = 0/Split = 1/' "$work/case/sétup ü/setup.ini"
  setup_dir="$work/case/sétup ü" build_case >/dev/null || fail "a setup folder with a non-ASCII path did not build"
  [ -f "$work/case/out/Install.pkj" ] || fail "non-ASCII setup folder: Split was not read"
  passed=$((passed + 1))
else
  echo "note: no native builder at $native; the link cases did not run"
fi
echo "$passed passed, 0 failed"
