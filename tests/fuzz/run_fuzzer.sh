#!/usr/bin/env bash
# run_fuzzer.sh replay|run FUZZER CORPUS_DIR [SECONDS]
#   replay: run every saved input once (a regression test)
#   run:    fuzz for SECONDS from a scratch copy of the saved inputs; a crash
#           leaves its input in the current folder (crash-*) to be saved
set -uo pipefail
mode=$1 fuzzer=$2 corpus=$3 seconds=${4:-20}
mkdir -p "$corpus"
case $mode in
replay)
  shopt -s nullglob
  files=("$corpus"/*)
  [ ${#files[@]} -eq 0 ] && { echo "no saved inputs in $corpus"; exit 0; }
  exec "$fuzzer" -runs=1 "${files[@]}"
  ;;
run)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work"
  ;;
*) echo "usage: run_fuzzer.sh replay|run FUZZER CORPUS [SECONDS]" >&2; exit 2 ;;
esac
