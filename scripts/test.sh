#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the formatting of the
# changed lines, builds every preset, then runs
# the native tests (ASan/UBSan, fuzzers for a bounded time), the 32-bit smoke
# set in an i386 guest, and the Windows tests under Wine (a private prefix and
# an Xvfb display made by the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The i386 guest of the 32-bit smoke set, when the cache does not hold it yet
# (on a new machine: downloads and an emulated installation), is made beside
# the builds; the smoke set waits for it (scripts/i386-guest.sh takes a lock).
mkdir -p build
bash scripts/i386-guest.sh >build/i386-guest.log 2>&1 &
# Every command the scripts call comes from a package installed above or from
# the base system, so that a fresh machine runs what this one runs.
python3 scripts/check-commands.py
bash scripts/check_format.sh
bash scripts/build.sh native win64 win32 native-release
bash scripts/check-installer.sh build/win32/bin/Install.exe
jobs=$(nproc)
# On a failure, what failed is said once more at the very end, where a log cut
# short in its middle still shows it: the failed cases of the test programs
# with the lines after each failure, and the scripts' FAIL lines.
failures() {
  local log=$1/Testing/Temporary/LastTest.log
  echo "=== what failed in $1"
  grep -h -A4 -E ': Failure$|^FAIL: ' "$log" | head -80 || true
  grep -h '^\[  FAILED  \]' "$log" | sort -u || true
}
ctest --test-dir build/native --output-on-failure -j"$jobs" || { failures build/native; exit 1; }
# The shipped 32-bit programs, executed in an emulated i386 guest (made once
# and kept outside the clone, see README.md), then checked to be the ones run.
bash tests/i386/smoke.sh
bash scripts/check-installer.sh build/win32/bin/Install.exe build/win32/i386-smoke.txt
# One Wine prefix and one desktop serve every Windows test: run them one at a
# time, so that no test finds another's installer window, registry values or
# files and waits on a message box that is not its own.
ctest --test-dir build/win64 --output-on-failure -j1 || { failures build/win64; exit 1; }
echo "all tests passed"
