#!/usr/bin/env bash
# The demo: makes an Install.exe from examples/ with the builder and runs it
# under Wine in a private prefix (removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
run=$(mktemp -d /tmp/quorvel-demo.XXXXXX)
trap 'bash tests/wine/prefix.sh cleanup "$run/wine" >/dev/null 2>&1 || true; rm -rf "$run"' EXIT
bash tests/wine/prefix.sh setup "$run/wine" >/dev/null
installer=build/win64/bin/Install.exe
if [ -x build/native-release/tools/qvbuild/qvbuild ] && [ -d examples/setup ]; then
  build/native-release/tools/qvbuild/qvbuild build --setup examples/setup --program examples/program \
    --stub build/win64/bin/Install.exe --out "$run/Install.exe"
  installer=$run/Install.exe
fi
echo "== running $installer under Wine"
bash tests/wine/prefix.sh run "$run/wine" wine64 "$installer" /Q
echo "== installer exited with $?"
