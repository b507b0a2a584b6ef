#!/usr/bin/env bash
# A signed Install.exe installs exactly like the unsigned one.
#
# The test makes a self-signed code-signing certificate with openssl. The
# host's builder makes two installers from examples/ and the win64 installer
# program: one unsigned, one signed by the builder's --sign-command running
# osslsigncode (into a folder whose name holds a blank and a quote, for the
# quoting of {in} and {out}). Both are installed silently (/Q) under Wine from
# the same path into the same folder; every installed file of the signed one
# must equal the unsigned one's, with the same last-write times where the
# package restored them, and the registry values and links must match.
#
# Then the failures: a signed installer whose certificate table entry points
# outside the file, and a signed installer program without any package, must
# show the damaged-installation message and end without installing anything
# or crashing; a signing command that fails, does not sign or damages the
# package must fail the build and leave nothing at the output path (the host's
# builder and the Windows builder under Wine).
source "$(dirname "$0")/silent_common.sh"
note "start"

command -v osslsigncode >/dev/null || fail "osslsigncode is missing (apt-get install osslsigncode)"
command -v openssl >/dev/null || fail "openssl is missing"
# osslsigncode runs on the host, so the signing build needs the host's builder.
host_qvbuild=
for exe in "${QV_HOST_QVBUILD:-}" "$QV_SOURCE_DIR/build/native-release/bin/qvbuild" \
  "$QV_SOURCE_DIR/build/native/bin/qvbuild"; do
  if [ -n "$exe" ] && [ -x "$exe" ]; then
    host_qvbuild=$exe
    break
  fi
done
[ -n "$host_qvbuild" ] || fail "no host build of qvbuild (build the native-release preset, or set QV_HOST_QVBUILD)"
STUB=$QV_BUILD_DIR/bin/Install.exe
DAMAGED_TEXT="The installation is damaged or some files are missing.   "

note "a self-signed test certificate"
cert=$WORK/cert
mkdir -p "$cert"
openssl req -x509 -newkey rsa:2048 -sha256 -nodes -days 2 -subj "/CN=Quorvel Test Signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$cert/key.pem" -out "$cert/cert.pem" >/dev/null 2>&1 ||
  fail "openssl could not make the certificate"
openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/test.p12" -passout pass:test ||
  fail "openssl could not pack the certificate"
SIGN="osslsigncode sign -pkcs12 '$cert/test.p12' -pass test -n 'QV Signed' -h sha256 -in {in} -out {out}"

GUID='{0E2E5111-0011-4C1A-9E00-51E2E0000011}'
NAME='QV Signed'
note_shell_folders
dir=$(copy_example signed)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" StartMenue DefaultDir "$NAME\\Menu"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" UserTask Task2 "6|2147483649|Software\\$NAME|InstallDir|%InstallDir%"

I="C:\\Program Files\\$NAME\\"
S="$PROGRAMS_MENU\\$NAME\\Menu\\"
UNINSTALL_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID"
inst=$(host_path "$I")
inst=${inst%/}
remove_installation() {
  rm -rf "$inst" "$(host_path "$PROGRAMS_MENU\\$NAME\\")"
  rm -f "$(host_path "$DESKTOP\\$NAME.lnk")"
  reg_import "[-HKEY_LOCAL_MACHINE\\${UNINSTALL_KEY#HKLM\\}]
[-HKEY_CURRENT_USER\\Software\\$NAME]" >/dev/null 2>&1 || true
}
on_exit remove_installation
remove_installation

note "build unsigned and signed"
mkdir -p "$WORK/unsigned" "$WORK/it's signed" "$WORK/run"
"$host_qvbuild" build --setup "$dir/setup" --program "$dir/program" --stub "$STUB" --out "$WORK/unsigned/QvSigned.exe" \
  --no-progress >"$WORK/build-unsigned.log" 2>&1 || { cat "$WORK/build-unsigned.log" >&2; fail "unsigned build"; }
signed=$WORK/it\'s\ signed/QvSigned.exe
"$host_qvbuild" build --setup "$dir/setup" --program "$dir/program" --stub "$STUB" --out "$signed" \
  --no-progress --sign-command "$SIGN" >"$WORK/build-signed.log" 2>&1 ||
  { cat "$WORK/build-signed.log" >&2; fail "signed build"; }
expect_eq "$(ls -A "$WORK/it's signed")" "QvSigned.exe" "files beside the signed installer (no step files left)"
grep -q '^signed: a certificate table of [0-9]* bytes follows the package$' "$WORK/build-signed.log" ||
  fail "the build did not report the signature: $(cat "$WORK/build-signed.log")"
[ "$(stat -c %s "$signed")" -gt "$(stat -c %s "$WORK/unsigned/QvSigned.exe")" ] || fail "the signed installer is not larger"
osslsigncode verify -CAfile "$cert/cert.pem" -in "$signed" >"$WORK/osslverify.log" 2>&1 ||
  { cat "$WORK/osslverify.log" >&2; fail "osslsigncode does not accept the signature"; }

note "qvbuild verify on both, host and Windows builds"
for builder in host windows; do
  for which in unsigned signed; do
    file=$([ $which = signed ] && echo "$signed" || echo "$WORK/unsigned/QvSigned.exe")
    if [ $builder = host ]; then
      out=$("$host_qvbuild" verify "$file" 2>&1) || fail "$builder verify of the $which installer: $out"
    else
      out=$(qvbuild verify "$file" 2>&1 | tr -d '\r') || fail "$builder verify of the $which installer: $out"
    fi
    grep -q '^verify: every entry is sound$' <<<"$out" || fail "$builder verify of the $which installer: $out"
    if [ $which = signed ]; then
      grep -q '^signature: present (a certificate table of [0-9]* bytes at offset [0-9]*)$' <<<"$out" ||
        fail "$builder verify does not report the signature: $out"
    else
      grep -q '^signature: none$' <<<"$out" || fail "$builder verify reports a signature on the unsigned installer: $out"
    fi
  done
done

# Everything the installation left: the files (name, contents, last-write
# time where the package set it), the links and the registry values.
installation_report() {
  local f rel
  (cd "$inst" && find . | sort)
  while IFS= read -r -d '' f; do
    rel=${f#"$inst/"}
    echo "$rel $(sha256sum <"$f" | cut -d' ' -f1)"
    # Files that the installation wrote itself (uninstall.dat, the user tasks'
    # results) carry the time of writing; package files keep their own.
    if [ -f "$dir/program/$rel" ] && [ "$(stat -c %Y "$dir/program/$rel")" = "$(stat -c %Y "$f")" ]; then
      echo "$rel time $(stat -c %.9Y "$f")"
    fi
  done < <(find "$inst" -type f -print0 | sort -z)
  wine_text "$TEST_PROGRAMS/show_links.exe" "$S" "${S}Documentation" "$DESKTOP\\$NAME.lnk"
  reg_values "$UNINSTALL_KEY"
  reg_values "HKCU\\Software\\$NAME"
}

note "install the unsigned installer"
cp "$WORK/unsigned/QvSigned.exe" "$WORK/run/QvSigned.exe"
run_installer "$WORK/run/QvSigned.exe" /Q || fail "the unsigned Install.exe /Q exited with $?"
[ -f "$inst/readme.txt" ] || fail "the unsigned installer installed nothing"
unsigned_report=$(installation_report)
grep -q ' time ' <<<"$unsigned_report" || fail "no installed file kept its package time: $unsigned_report"
remove_installation

note "install the signed installer"
cp "$signed" "$WORK/run/QvSigned.exe"
run_installer "$WORK/run/QvSigned.exe" /Q || fail "the signed Install.exe /Q exited with $?"
[ -f "$inst/readme.txt" ] || fail "the signed installer installed nothing"
expect_eq "$(installation_report)" "$unsigned_report" "the signed installer's installation"
echo "compared: $(grep -c '^[^.].* [0-9a-f]\{64\}$' <<<"$unsigned_report") files"
remove_installation

# damaged_run NAME FILE: FILE, run as Install.exe /Q, must show the
# damaged-installation message, end after it is answered with the exit code of
# a damaged package (2), and install nothing.
damaged_run() {
  local name=$1 file=$2 answerer code=0
  mkdir -p "$WORK/$name"
  cp "$file" "$WORK/$name/QvSigned.exe"
  wine64 "$TEST_PROGRAMS/answer_message_box.exe" " Quorvel  -  Error" 1 120000 >"$WORK/$name/answer.log" 2>&1 &
  answerer=$!
  run_installer "$WORK/$name/QvSigned.exe" /Q || code=$?
  wait "$answerer" || fail "$name: no damaged-installation message appeared (installer exit code $code)"
  expect_eq "$(tr -d '\r' <"$WORK/$name/answer.log")" "$DAMAGED_TEXT" "$name: message text"
  expect_eq "$code" 2 "$name: the installer's exit code (a damaged package)"
  [ ! -e "$inst" ] || fail "$name: something was installed"
}

note "certificate table entry pointing outside the file"
python3 - "$signed" "$WORK/outside.exe" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
pe = struct.unpack_from('<I', data, 0x3C)[0]
magic = struct.unpack_from('<H', data, pe + 24)[0]
security = pe + 24 + (112 if magic == 0x20B else 96) + 4 * 8
offset, size = struct.unpack_from('<II', data, security)
assert offset + size == len(data), (offset, size, len(data))
struct.pack_into('<II', data, security, len(data) + 8, size)
open(sys.argv[2], 'wb').write(data)
PY
damaged_run outside "$WORK/outside.exe"

note "signed installer program without a package"
osslsigncode sign -pkcs12 "$cert/test.p12" -pass test -in "$STUB" -out "$WORK/bare.exe" >/dev/null ||
  fail "osslsigncode could not sign the bare installer program"
damaged_run bare "$WORK/bare.exe"

note "signing commands that fail, do not sign, or damage the package"
# check_refused BUILDER COMMAND MESSAGE: the build fails with MESSAGE and
# leaves nothing in its output folder ($folder, "x y" unless set), from the
# installer program $stub ($STUB unless set); an empty COMMAND gives no
# --sign-command.
check_refused() {
  local builder=$1 command=$2 message=$3 out=$WORK/refused/$RANDOM log code=0
  local folder=${folder:-x y} sign=()
  [ -z "$command" ] || sign=(--sign-command "$command")
  mkdir -p "$out/$folder"
  if [ "$builder" = host ]; then
    log=$("$host_qvbuild" build --setup "$dir/setup" --program "$dir/program" --stub "${stub:-$STUB}" \
      --out "$out/$folder/Install.exe" --no-progress "${sign[@]}" 2>&1) || code=$?
  else
    log=$(qvbuild build --setup "$dir/setup" --program "$dir/program" --stub "${stub:-$STUB}" \
      --out "$out/$folder/Install.exe" --no-progress "${sign[@]}" 2>&1 | tr -d '\r') || code=$?
  fi
  expect_eq "$code" 1 "$builder build with \"$command\": exit code ($log)"
  grep -qF "$message" <<<"$log" || fail "$builder build with \"$command\": expected \"$message\" in: $log"
  expect_eq "$(ls -A "$out/$folder")" "" "$builder build with \"$command\": files left in the output folder"
}
check_refused host "false {in}" "the signing command failed (exit code 1)"
check_refused host "cp {in} {out}" "the signed installer does not end with a certificate table"
check_refused host "head -c 20000 {in} >'$WORK/cut.exe' && osslsigncode sign -pkcs12 '$cert/test.p12' -pass test -in '$WORK/cut.exe' -out {out} >/dev/null" \
  "the signed installer does not verify"
check_refused windows "cmd /c exit 3 {in}" "the signing command failed (exit code 3)"
check_refused windows "cmd /c copy /b {in} {out} >nul" "the signed installer does not end with a certificate table"
# cmd.exe expands %NAME% even inside quotes: a path that holds one must reach
# the command as it is, or copy finds no file and fails.
folder="x %PATH% y" check_refused windows "cmd /c copy /b {in} {out} >nul" \
  "the signed installer does not end with a certificate table"

note "an installer program that is signed already"
# Appending the package would break its signature: the build refuses it and
# says to sign after building.
for builder in host windows; do
  stub=$WORK/bare.exe check_refused $builder "" "carries a certificate table"
  stub=$WORK/bare.exe check_refused $builder "" "sign after building, with --sign-command"
done
echo "PASS"
