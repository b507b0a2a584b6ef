# Shared steps of the wizard tests (sourced by tests/e2e/wizard_*_test.sh).
#
# The steps of the silent tests (copying the examples, adapting setup.ini,
# building an Install.exe, paths, registry) serve here too; the user of the
# wizard is wizard_user.exe, which drives the installer's windows by window
# and control number from outside its process (its steps are listed at the top
# of tests/win/programs/wizard_user.cpp).
source "$(dirname "${BASH_SOURCE[0]}")/silent_common.sh"

# Control numbers of the wizard window.
NEXT=6 BACK=5 CANCEL=7 INSTALL=8 FINISH=9
ACCEPT_YES=14 ACCEPT_NO=15
PROG_DIR=19 PROG_DIR_CHANGE=20 MENU_DIR=22 MENU_DIR_CHANGE=23 NO_START_MENU=24 DESKTOP_ICON=25
STATUS=34 STEPS=35 RUN_PROG=36 HOMEPAGE=4
# Control numbers of the copy-file dialog (window 4).
COPY_WINDOW=4 COPY_QUESTION=51 REPLACE_YES=59 REPLACE_NO=60

# The steps from the welcome page to the install page, accepting the licence.
TO_INSTALL_PAGE=(window:1 page:1 "click:$NEXT" page:2 "click:$ACCEPT_YES" "click:$NEXT" page:3 "click:$NEXT" page:4
  "click:$NEXT" page:5)
# Install, then wait for the finished page.
INSTALL_STEPS=("click:$INSTALL" "shown:$FINISH:1" "shown:$CANCEL:0" "shown:$BACK:0" "shown:$INSTALL:0")

# wizard EXE STEP...: runs the installer EXE (in its folder) with
# wizard_user.exe playing the user; its output (printed texts, "exit=N") goes
# to $WORK/wizard.out. Fails the test when a step fails, or when the
# installer's exit code is not $WIZARD_EXIT (0, a completed installation,
# unless the caller sets it).
wizard() {
  local exe=$1
  shift
  installer_with_user "$exe" -- "$@"
}
# installer_with_user EXE [ARG...] -- STEP...: as wizard, with the installer
# started with the ARGs; with /Q, wizard_user.exe answers the dialogs that a
# silent installation still shows (the copy-file dialog, window 4).
installer_with_user() {
  local exe=$1
  shift
  (cd "$(dirname "$exe")" &&
    timeout 400 wine64 "$TEST_PROGRAMS/wizard_user.exe" "$(basename "$exe")" "$@") >"$WORK/wizard.out" 2>"$WORK/wizard.err" ||
    { cat "$WORK/wizard.err" >&2; fail "wizard_user.exe: a step failed (see above)"; }
  tr -d '\r' <"$WORK/wizard.out" | grep -qx "exit=${WIZARD_EXIT:-0}" ||
    fail "the installer's exit code: $(grep '^exit=' "$WORK/wizard.out"), expected ${WIZARD_EXIT:-0}"
}
# printed N: the text that a print:N / printitems:N step printed.
printed() { tr -d '\r' <"$WORK/wizard.out" | sed -n "s/^$1=//p"; }

# The prefix's temporary folder (host path), where setup folders are made.
temp_folder() { host_path "$(wine_text cmd /c echo %TEMP%)"; }
# expect_no_setup_folder GUID: no setup folder of the package (one holding a
# setup.ini with this GUID) is left in the temporary folder.
expect_no_setup_folder() {
  local left
  left=$(grep -l -F "$1" "$(temp_folder)"/*/setup.ini 2>/dev/null || true)
  [ -z "$left" ] || fail "setup folder left behind: $left"
}

# forget_setup_folders GUID: removes setup folders of the package that an
# earlier, interrupted run of the test left, so that the check above sees only
# this run's.
forget_setup_folders() {
  local ini
  while IFS= read -r ini; do
    [ -n "$ini" ] && rm -rf "$(dirname "$ini")"
  done < <(grep -l -F "$1" "$(temp_folder)"/*/setup.ini 2>/dev/null || true)
}

# restart_prompts LOG: how often the setup library was asked for the restart
# question (Wine notes the call on its fixme channel instead of asking).
restart_prompts() { grep -c 'fixme:setupapi:SetupPromptReboot' "$1" || true; }
