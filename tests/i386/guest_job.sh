# The 32-bit smoke set's job inside the i386 guest (run by scripts/i386-run.sh
# with /bin/sh, the guest's dash): sh guest_job.sh PROGRAMS OUT.
#
# It only runs the programs and records what they did; tests/i386/smoke.sh
# prepared PROGRAMS (the installers, the test programs, cases.env) and judges
# OUT afterwards. For each step NAME: OUT/NAME.rc (exit code), OUT/NAME.out
# (its output) and a line in OUT/times. A snapshot NAME is OUT/NAME.files
# (drive C:'s files and folders) and OUT/NAME.hkcu.reg, OUT/NAME.hklm.reg.
# One Xvfb display and one wineserver serve the whole job: every Wine start
# costs many seconds under emulation, the first one far more.
P=$1
O=$2
. "$P/cases.env"
C=$WINEPREFIX/drive_c
began=$(date +%s)
mark() { echo "$1 $(($(date +%s) - began))" >>"$O/times"; }

# run NAME SECONDS DIR COMMAND...: COMMAND in folder DIR, ended after SECONDS.
run() {
  name=$1 seconds=$2 dir=$3
  shift 3
  echo "-- [$(($(date +%s) - began))s] $name"
  (cd "$dir" && timeout -k 10 "$seconds" "$@") >"$O/$name.out" 2>&1
  echo $? >"$O/$name.rc"
  mark "$name"
}
# Windows path of a path of the guest (Wine shows its root as Z:).
win_path() { printf 'Z:%s' "$1" | sed 's#/#\\#g'; }
# snapshot NAME: the prefix's files (its temporary folders left out) and both
# registry hives.
snapshot() {
  (cd "$C" && find . -mindepth 1 \( -path './users/*/Temp' -o -path './users/*/AppData/Local/Temp' \
    -o -path './windows/temp' -o -path './windows/Temp' -o -path './windows/logs' \) -prune -o -print |
    sort) >"$O/$1.files"
  # regedit writes line by line: into the guest's /tmp, not the shared
  # folder, where each write is a slow round trip.
  wine regedit /E "$(win_path "/tmp/$1.hkcu.reg")" HKEY_CURRENT_USER >/dev/null 2>&1
  wine regedit /E "$(win_path "/tmp/$1.hklm.reg")" HKEY_LOCAL_MACHINE >/dev/null 2>&1
  mv "/tmp/$1.hkcu.reg" "/tmp/$1.hklm.reg" "$O/" 2>/dev/null
  mark "snapshot-$1"
}
# wait_gone PATH: the uninstaller's working copy removes itself (and the
# folder it leaves empty) right after the uninstaller ended.
wait_gone() {
  n=0
  while [ -e "$1" ] && [ $n -lt 60 ]; do sleep 1; n=$((n + 1)); done
  mark "gone-$(basename "$1")"
}
# installed NAME FOLDER: the SHA-256 of every file in FOLDER (a path on C:).
installed() { (cd "$C/$2" && find . -type f -exec sha256sum {} + | sort -k2) >"$O/$1.sha256" 2>&1; }

mkdir -p /tmp/.X11-unix
Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >"$O/xvfb.log" 2>&1 &
export DISPLAY=:7
wineserver -p
# The desktop is a link to the home folder in a new prefix; links made there
# belong to the prefix.
desktop="$C/users/$(id -un)/Desktop"
if [ -L "$desktop" ]; then rm -f "$desktop"; fi
mkdir -p "$desktop"
uname -m >"$O/machine"
wine cmd /c ver >"$O/wine-version" 2>&1
mark start

# The package layer's unit tests built for i686.
run unit 900 "$P" wine package_tests.exe --gtest_brief=1

# The example, silently: install, then uninstall back to the state before.
snapshot before-silent
run silent-install 600 "$P/silent" wine QvSilent.exe /Q
installed silent-installed "$SILENT_FOLDER"
cp "$C/$SILENT_FOLDER/uninstall.dat" "$O/silent-uninstall.dat" 2>/dev/null
snapshot after-silent-install
# Started as the system's list of programs starts it: by its path, from
# another folder.
run silent-uninstall 600 "$P" wine "C:\\$(printf '%s' "$SILENT_FOLDER" | sed 's#/#\\#g')\\Uninstall.exe" /Q
wait_gone "$C/$SILENT_FOLDER"
snapshot after-silent-uninstall

# The wizard to its end, played by wizard_user.exe by control number; then the
# uninstaller's window the same way.
# (The positional parameters become the steps of a file, one a line.)
set --
while IFS= read -r line; do set -- "$@" "$line"; done <"$P/wizard/install.steps"
run wizard-install 900 "$P/wizard" wine "$P/wizard_user.exe" QvWizard.exe -- "$@"
installed wizard-installed "$WIZARD_FOLDER"
snapshot after-wizard-install
set --
while IFS= read -r line; do set -- "$@" "$line"; done <"$P/wizard/uninstall.steps"
run window-uninstall 900 "$P" wine "$P/wizard_user.exe" "C:\\$WIZARD_FOLDER\\Uninstall.exe" -- "$@"
wait_gone "$C/$WIZARD_FOLDER"
snapshot after-window-uninstall

# Damaged installers, each into an empty folder. Even a silent installer
# tells the user of the damage in a message box: answer_message_box.exe
# presses its OK and prints its text.
for f in "$P"/damaged/*.exe; do
  case=$(basename "$f" .exe)
  run "damaged-$case" 600 "$P/damaged" wine "$(basename "$f")" /Q &
  installer=$!
  wine "$P/answer_message_box.exe" "$DAMAGED_TITLE" 1 300000 >"$O/damaged-$case.box" 2>&1
  wait $installer
  installed "damaged-$case" "$DAMAGED_FOLDER"
  rm -rf "${C:?}/$DAMAGED_FOLDER"
done

# The largest file a package holds, packed by the builder.
run large-install 1800 "$P/large" wine QvLarge.exe /Q
stat -c %s "$C/$LARGE_FOLDER/$LARGE_NAME" >"$O/large.size" 2>&1
yes "$LARGE_LINE" | head -c "$LARGE_SIZE" | cmp - "$C/$LARGE_FOLDER/$LARGE_NAME" >"$O/large.cmp" 2>&1
echo $? >"$O/large-content.rc"
mark large-content

wineserver -k
mark end
