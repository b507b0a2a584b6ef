#!/usr/bin/env bash
# The demo: makes an Install.exe from examples/ with the package builder,
# installs it with "Install.exe /Q" under Wine in a private prefix (removed
# afterwards) and shows what the installation left: the files, the links with
# their targets, the registry values and uninstall.dat.
# Needs the builds of scripts/build.sh (win64 for the installer and the link
# reader, native-release for the builder); QV_WIN64_BUILD and QV_BUILDER name
# others.
set -euo pipefail
cd "$(dirname "$0")/.."

win64=${QV_WIN64_BUILD:-build/win64}
stub=$win64/bin/Install.exe
show_links=$win64/testprograms/show_links.exe
builder=${QV_BUILDER:-}
for candidate in $builder build/native-release/bin/qvbuild build/native-release/tools/qvbuild/qvbuild build/native/bin/qvbuild; do
  if [ -x "$candidate" ]; then
    builder=$candidate
    break
  fi
done
[ -f "$stub" ] || { echo "demo: $stub is missing (scripts/build.sh win64)" >&2; exit 1; }
[ -f "$show_links" ] || { echo "demo: $show_links is missing (scripts/build.sh win64)" >&2; exit 1; }
[ -x "$builder" ] || { echo "demo: no package builder (scripts/build.sh native-release)" >&2; exit 1; }

run=$(mktemp -d /tmp/quorvel-demo.XXXXXX)
trap 'bash tests/wine/prefix.sh cleanup "$run/wine" >/dev/null 2>&1 || true; rm -rf "$run"' EXIT
bash tests/wine/prefix.sh setup "$run/wine" >/dev/null
in_wine() { bash tests/wine/prefix.sh run "$run/wine" "$@"; }
wine_text() { in_wine wine64 "$@" 2>/dev/null | tr -d '\r'; }
prefix=$run/wine/prefix
# The host path of a Windows path on C:.
host_path() { local p=${1//\\//}; printf '%s/drive_c/%s' "$prefix" "${p:3}"; }

# The prefix's desktop is a link to the host user's home folder: make it a
# folder of the prefix, so that the demo's desktop link stays in the prefix.
mapfile -t folders < <(wine_text "$show_links" --folder 0 2)
desktop=${folders[0]} programs=${folders[1]}
if [ -L "$(host_path "$desktop")" ]; then rm "$(host_path "$desktop")" && mkdir "$(host_path "$desktop")"; fi

echo "== building Install.exe from examples/setup and examples/program"
"$builder" build --setup examples/setup --program examples/program --stub "$stub" --out "$run/Install.exe"

echo
echo "== Install.exe /Q"
status=0
in_wine wine64 "$run/Install.exe" /Q 2>/dev/null || status=$?
echo "exit code $status"

data=$(find "$prefix/drive_c/Program Files" -maxdepth 2 -name uninstall.dat | head -n 1)
[ -n "$data" ] || { echo "demo: no uninstall.dat was written" >&2; exit 1; }
install_dir=$(dirname "$data")
# What the installation recorded for the uninstaller tells where to look.
setting() { tr -d '\r' <"$data" | awk -v k="$1" '/^\[/{s=($0=="[Settings]");next} s && index($0, k " = ")==1 {print substr($0, length(k)+4); exit}'; }
guid=$(setting GUID)
menu=$(setting StartMenu)
menu=${menu%\\}

echo
echo "== files in ${install_dir#"$prefix/drive_c/"}"
(cd "$install_dir" && find . -type f -printf '%TY-%Tm-%Td %TH:%TM  %6s bytes  %P\n' | sort -k4)

echo
echo "== links"
link_places=("$desktop\\$(setting ProgLink).lnk" "$menu")
while IFS= read -r sub; do
  link_places+=("$menu\\${sub//\//\\}")
done < <(cd "$(host_path "$menu")" && find . -mindepth 1 -type d -printf '%P\n')
wine_text "$show_links" "${link_places[@]}"

echo
echo "== registry"
for key in "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" "HKCU\\Software\\Quorvel Demo"; do
  wine_text reg query "$key" || echo "$key: missing"
done

echo "== uninstall.dat"
tr -d '\r' <"$data"
echo
exit "$status"
