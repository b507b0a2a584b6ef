#!/usr/bin/env bash
# qvbuild manifest --winget: the three files of a winget manifest for an
# installer from the builder, validated against the manifest schema 1.10.0
# (the schemas of the package manager's own repository, kept in
# ../shared/winget-schema/ or the folder QV_WINGET_SCHEMA_DIR names), and
# compared with what the installer does: its hash, its switches, every exit
# code it has, and the uninstall entry it writes.
source "$(dirname "$0")/silent_common.sh"
note "start"

SCHEMAS=${QV_WINGET_SCHEMA_DIR:-$QV_SOURCE_DIR/../shared/winget-schema}
if [ ! -f "$SCHEMAS/manifest.installer.1.10.0.json" ]; then
  echo "SKIPPED: no winget manifest schemas in $SCHEMAS (set QV_WINGET_SCHEMA_DIR): the manifest is NOT validated" >&2
  exit 77
fi
if ! python3 -c 'import jsonschema, yaml' 2>/dev/null; then
  echo "SKIPPED: python3-jsonschema or python3-yaml is missing: the manifest is NOT validated" >&2
  exit 77
fi

dir=$(copy_example manifest)
ini=$dir/setup/setup.ini
ini_set "$ini" Info Version '2.4.1'
ini_set "$ini" Info Publisher "Demo Publisher's Ltd"
build_installer "$dir" QvManifest.exe
mkdir -p "$dir/manifest"
qvbuild manifest --winget --installer "$dir/QvManifest.exe" --setup "$dir/setup" --out "$dir/manifest" \
  --url https://example.org/downloads/QvManifest.exe >"$dir/manifest.log" 2>&1 ||
  { cat "$dir/manifest.log" >&2; fail "qvbuild manifest"; }

ID='DemoPublishersLtd.QuorvelDemo'
for f in "$ID.yaml" "$ID.locale.en-US.yaml" "$ID.installer.yaml"; do
  [ -f "$dir/manifest/$f" ] || fail "missing $f: $(ls "$dir/manifest")"
done

note "schema 1.10.0"
python3 - "$SCHEMAS" "$dir/manifest" "$ID" <<'PY' || fail "the manifest does not validate"
import json, sys, yaml, jsonschema
schemas, folder, ident = sys.argv[1:]
for name, kind in ((ident + '.yaml', 'version'), (ident + '.locale.en-US.yaml', 'defaultLocale'),
                   (ident + '.installer.yaml', 'installer')):
    document = yaml.safe_load(open(f'{folder}/{name}', encoding='utf-8'))
    schema = json.load(open(f'{schemas}/manifest.{kind}.1.10.0.json', encoding='utf-8'))
    jsonschema.validate(document, schema)
    assert document['ManifestType'] == kind, name
    print('valid:', name)
PY

note "what the manifest says against the installer"
python3 - "$dir/manifest/$ID.installer.yaml" "$dir/manifest/$ID.locale.en-US.yaml" "$dir/QvManifest.exe" <<'PY' ||
import hashlib, sys, yaml
installer = yaml.safe_load(open(sys.argv[1], encoding='utf-8'))
locale = yaml.safe_load(open(sys.argv[2], encoding='utf-8'))
sha = hashlib.sha256(open(sys.argv[3], 'rb').read()).hexdigest().upper()
entry = installer['Installers'][0]
def check(what, actual, expected):
    if actual != expected:
        sys.exit(f'{what}: {actual!r}, expected {expected!r}')
check('InstallerSha256', entry['InstallerSha256'], sha)
check('Architecture', entry['Architecture'], 'x64')  # the tests' installer is the win64 build
check('PackageVersion', installer['PackageVersion'], '2.4.1')
check('InstallerType', installer['InstallerType'], 'exe')
check('Scope', installer['Scope'], 'machine')
switches = installer['InstallerSwitches']
check('Silent', switches['Silent'], '/UNATTENDED')
check('SilentWithProgress', switches['SilentWithProgress'], '/UNATTENDED')
check('Log', switches['Log'], '"/LOG=<LOGPATH>"')
check('InstallLocation', switches['InstallLocation'], '"/DIR=<INSTALLPATH>"')
codes = {c['InstallerReturnCode']: c['ReturnResponse'] for c in installer['ExpectedReturnCodes']}
check('ExpectedReturnCodes', sorted(codes), [2, 3, 4, 5, 6, 7, 10, 11, 3010])
check('3010', codes[3010], 'rebootRequiredToFinish')
check('11', codes[11], 'downgrade')
check('4', codes[4], 'packageInUseByApplication')
check('ProductCode', installer['ProductCode'], '{6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11}')
arp = installer['AppsAndFeaturesEntries'][0]
check('ARP DisplayName', arp['DisplayName'], 'Quorvel Demo  2.4.1')
check('ARP DisplayVersion', arp['DisplayVersion'], '2.4.1')
check('ARP Publisher', arp['Publisher'], "Demo Publisher's Ltd")
check('ARP ProductCode', arp['ProductCode'], installer['ProductCode'])
check('Publisher', locale['Publisher'], "Demo Publisher's Ltd")
check('PackageName', locale['PackageName'], 'Quorvel Demo')
PY
  fail "the manifest does not match the installer"

note "refusals: no version, no address"
ini_set "$ini" Info Version ''
status=0
qvbuild manifest --winget --installer "$dir/QvManifest.exe" --setup "$dir/setup" --out "$dir/manifest" \
  --url https://example.org/x.exe >"$dir/refused.log" 2>&1 || status=$?
expect_eq "$status" 1 "without Info.Version: the exit code"
grep -q 'Info.Version' "$dir/refused.log" || fail "without Info.Version: $(cat "$dir/refused.log")"
status=0
qvbuild manifest --winget --installer "$dir/QvManifest.exe" --setup "$dir/setup" --out "$dir/manifest" \
  >"$dir/refused.log" 2>&1 || status=$?
expect_eq "$status" 2 "without --url: the exit code"
echo "PASS"
