#!/usr/bin/env bash
# Checks the formatting (.clang-format) of every C++ line changed since the
# project took up .clang-format: lines nobody has touched since are left as
# they are, and on main as on a branch every new or changed line is held to
# it. QV_FORMAT_BASE names another commit to compare with. Outside a git checkout there is nothing to compare: it passes.
# Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --git-dir >/dev/null 2>&1 || { echo "check_format: not a git checkout, nothing to compare"; exit 0; }
base=${QV_FORMAT_BASE:-}
if [ -z "$base" ]; then
  # The commit that added .clang-format (a shallow clone may lack it: then HEAD).
  base=$(git log --diff-filter=A --format=%H -- .clang-format 2>/dev/null | tail -1)
  [ -n "$base" ] || base=$(git rev-parse HEAD)
fi
out=$(git clang-format --diff --extensions cpp,h "$base" -- src tools tests 2>&1) || true
case $out in
  "" | *"no modified files to format"* | *"did not modify any files"*)
    echo "check_format: changed lines since $(git rev-parse --short "$base") are formatted"
    ;;
  *)
    echo "$out"
    echo "check_format: the lines above differ from .clang-format (git clang-format $(git rev-parse --short "$base") fixes them)" >&2
    exit 1
    ;;
esac
