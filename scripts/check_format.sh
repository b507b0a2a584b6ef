#!/usr/bin/env bash
# Checks the formatting (.clang-format) of the C++ lines changed since the
# branch left main: lines nobody touched are left as they are, so an
# unchanged tree always passes. QV_FORMAT_BASE names another commit to
# compare with. Outside a git checkout there is nothing to compare: it passes.
# Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --git-dir >/dev/null 2>&1 || { echo "check_format: not a git checkout, nothing to compare"; exit 0; }
base=${QV_FORMAT_BASE:-}
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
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
