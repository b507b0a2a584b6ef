#!/usr/bin/env bash
# End to end: "Install.exe /?" shows the usage box (the switches and the exit
# codes) instead of starting an installation, and ends with exit code 0 once
# the box is closed. The bare installer program is enough: the box comes
# before the setup folder and the package.
set -euo pipefail
: "${QV_BUILD_DIR:?}" "${QV_SOURCE_DIR:?}"
build=$QV_BUILD_DIR
programs=$build/testprograms
work=$(mktemp -d)
answerer=
cleanup() {
  [ -z "$answerer" ] || kill "$answerer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/temp"
wine64 "$programs/answer_message_box.exe" "Install.exe" 1 90000 >"$work/box.log" 2>&1 &
answerer=$!
status=0
TEMP=$(winepath -w "$work/temp") TMP=$(winepath -w "$work/temp") \
  timeout 120 wine64 "$build/bin/Install.exe" "/?" >/dev/null 2>&1 || status=$?
wait "$answerer" || fail "no usage box appeared (the installer ended with $status)"
answerer=
[ "$status" -eq 0 ] || fail "exit code $status after the usage box, expected 0"
text=$(tr -d '\r' <"$work/box.log")
for part in "Install.exe [/Q] [/P:folder] [/S:name] [/R:mode]" "/Q" "/P:folder" "/S:name" "/R:mode" \
  "Exit codes: 0 installed; 2 package damaged" "7 no wizard window"; do
  grep -qF -- "$part" <<<"$text" || fail "the usage box lacks \"$part\": $text"
done
[ -z "$(ls -A "$work/temp")" ] || fail "the usage box made a setup folder: $(ls "$work/temp")"
echo "1 passed, 0 failed"
