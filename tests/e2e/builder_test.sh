#!/usr/bin/env bash
# The package builder's refusals and outputs: bad input gives a clear message,
# exit code 1 and nothing at the output path; a split build writes the .pkj;
# the test-only damage flags write installers that verify refuses; pack, list
# and extract agree. The cases run with the native builder when one is built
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

fresh() {  # fresh copies of the examples in $work/case
  rm -rf "$work/case"
  mkdir -p "$work/case/out"
  cp -r "$QV_SOURCE_DIR/examples/setup" "$work/case/setup"
  cp -r "$QV_SOURCE_DIR/examples/program" "$work/case/program"
}
build_case() {  # extra builder arguments
  qvbuild build --setup "$(win "${setup_dir:-$work/case/setup}")" --program "$(win "$work/case/program")" \
    --stub "$(win "${stub:-$build/bin/Install.exe}")" --out "$(win "$work/case/out/${out:-Install.exe}")" \
    --no-progress "$@"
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
  expect_refusal "UTF-8 without its mark" "setup.ini:10: error: UTF-8 text without byte-order mark"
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

# --set changes the packed copy of setup.ini only; the installer reads the
# value from it.
fresh
build_case --set Info.Version=9.8.7 --set Settings.Split=1 >/dev/null || fail "--set: the build failed"
grep -q '^Version = 1.0' "$ini" || fail "--set changed the setup folder"
[ -f "$work/case/out/Install.pkj" ] || fail "--set Settings.Split=1: no Install.pkj (the build read another setup.ini)"
qvbuild extract "$(win "$work/case/out/Install.exe")" "$(win "$work/case/x")" >/dev/null || fail "--set: extract"
tr -d '\r' <"$work/case/x/setup.ini" | grep -qx 'Version = 9.8.7' || fail "--set: the packed setup.ini: $(cat "$work/case/x/setup.ini")"
passed=$((passed + 1))

# Test-only damage: each installer is written, and verify refuses it.
damages="checksum setup-checksum data-start truncate=100 group-size"
[ "$1" = all ] || damages=checksum
for damage in $damages; do
  fresh
  head -c 100000 /dev/zero >"$work/case/program/zeros.bin"  # something that surely packs
  build_case --damage "$damage" >/dev/null || fail "--damage $damage: not written"
  status=0
  qvbuild verify "$(win "$work/case/out/Install.exe")" >/dev/null || status=$?
  [ "$status" -eq 1 ] || fail "--damage $damage: verify said $status"
  passed=$((passed + 1))
done

# pack, list and extract agree on a stand-alone package, for each method:
# the default (LZMA, solid groups), LZMA file by file, and the JC blocks.
for method in "" "--solid off" "--method jc"; do
  fresh; mkdir "$work/case/program/empty"
  for i in 1 2 3; do seq 1 2000 | sed "s/^/line $i: /" >"$work/case/program/text$i.txt"; done
  # shellcheck disable=SC2086
  qvbuild pack "$(win "$work/case/program")" --out "$(win "$work/case/out/p.pck")" --no-progress $method >/dev/null ||
    fail "pack $method failed"
  listing=$(qvbuild list "$(win "$work/case/out/p.pck")" | tr -d '\r')
  grep -qP '^folder\t0\t0\t-\t-\t\d+\t\d+\tempty\\$' <<<"$listing" || fail "list $method lacks the empty folder"
  case $method in
    "") grep -qP '^group\t\d+\t\d+\tlzma\t1\t' <<<"$listing" || fail "list shows no group: $listing"
        grep -qP '^file\t24893\t0\tlzma\t\d+\t\d+\t\d+\ttext2\.txt$' <<<"$listing" || fail "list shows text2.txt outside the group" ;;
    --solid*) grep -qP '^file\t\d+\t\d+\tlzma\t-\t\d+\t\d+\ttext2\.txt$' <<<"$listing" || fail "list: text2.txt is not an LZMA block" ;;
    --method*) grep -qP '^file\t\d+\t\d+\tjc\t-\t\d+\t\d+\ttext2\.txt$' <<<"$listing" || fail "list: text2.txt is not a JC block"
               grep -q 'lzma' <<<"$listing" && fail "--method jc made LZMA blocks" ;;
  esac
  qvbuild verify "$(win "$work/case/out/p.pck")" >/dev/null || fail "verify $method refused the package"
  qvbuild extract "$(win "$work/case/out/p.pck")" "$(win "$work/case/x")" >/dev/null || fail "extract $method failed"
  diff -r "$work/case/program" "$work/case/x" || fail "extract $method differs from the packed folder"
  passed=$((passed + 1))
done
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
