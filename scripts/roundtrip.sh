#!/usr/bin/env bash
# A round trip, byte for byte: extracts PACKAGE with `qvbuild extract` into an
# empty folder and compares it with SOURCE_FOLDER (diff -r: every file, its
# bytes, and no file more or less). Prints one line; exit status 0 when they
# are the same.
# Usage: scripts/roundtrip.sh QVBUILD PACKAGE SOURCE_FOLDER
set -euo pipefail
qvbuild=$1 package=$2 source=$3
out=$(mktemp -d /tmp/quorvel-roundtrip.XXXXXX)
trap 'rm -rf "$out"' EXIT
if ! "$qvbuild" extract "$package" "$out/x" >"$out/log" 2>&1; then
  echo "DIFFERS: qvbuild extract failed: $(head -3 "$out/log" | tr '\n' ' ')"
  exit 1
fi
files=$(find "$source" -type f | wc -l)
if diff -r "$source" "$out/x" >"$out/diff" 2>&1; then
  echo "all $files files byte for byte"
else
  echo "DIFFERS: $(head -3 "$out/diff" | tr '\n' ' ')"
  exit 1
fi
