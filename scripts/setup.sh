#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh native win64 win32 native-release
bash scripts/check-installer.sh build/win32/bin/Install.exe
bash scripts/demo.sh
