#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds every preset, then runs
# the native tests (ASan/UBSan, fuzzers for a bounded time) and the Windows
# tests under Wine (a private prefix and an Xvfb display made by the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh native win64 win32 native-release
bash scripts/check-installer.sh build/win32/bin/Install.exe
jobs=$(nproc)
ctest --test-dir build/native --output-on-failure -j"$jobs"
ctest --test-dir build/win64 --output-on-failure -j"$jobs"
echo "all tests passed"
