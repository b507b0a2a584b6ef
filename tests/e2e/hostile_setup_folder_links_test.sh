#!/usr/bin/env bash
# Removing the setup folder follows no link: a setup folder that holds links
# to a folder and to a file elsewhere loses its own files and the links at
# most, never what the links lead to; a setup folder path that is itself a
# link to another folder is not touched. The links are made on the host (Wine
# shows a host link as the folder or file it leads to, and cannot make links
# itself), so this is the case a Windows test cannot set up under Wine.
source "$(dirname "$0")/silent_common.sh"
note "start"

outside=$WORK/outside
setup=$WORK/setup
mkdir -p "$outside/folder" "$setup"
echo "precious" >"$outside/folder/precious.txt"
echo "precious" >"$outside/precious-file.txt"
echo "[Settings]" >"$setup/setup.ini"
ln -s "$outside/folder" "$setup/to-folder"
ln -s "$outside/precious-file.txt" "$setup/to-file.txt"

wine64 "$TEST_PROGRAMS/remove_setup_folder.exe" "$(win_path "$setup")\\" || fail "remove_setup_folder.exe failed"
[ ! -e "$setup/setup.ini" ] || fail "the setup folder's own file was not deleted"
expect_eq "$(cat "$outside/folder/precious.txt" 2>/dev/null)" precious "the file in the folder a link leads to"
expect_eq "$(cat "$outside/precious-file.txt" 2>/dev/null)" precious "the file a link leads to"

# The setup folder's own path a link to another folder: nothing is removed,
# neither behind the link nor the link itself.
echo "precious" >"$outside/folder/second.txt"
ln -s "$outside/folder" "$WORK/linked"
wine64 "$TEST_PROGRAMS/remove_setup_folder.exe" "$(win_path "$WORK/linked")\\" || fail "remove_setup_folder.exe failed"
expect_eq "$(cat "$outside/folder/second.txt" 2>/dev/null)" precious "a file behind a linked setup folder"
expect_eq "$(cat "$outside/folder/precious.txt" 2>/dev/null)" precious "another file behind a linked setup folder"
[ -L "$WORK/linked" ] || fail "the link in the setup folder's place was removed"
echo "PASS"
