#!/usr/bin/env bash
# The installation language: for a German user the installer takes the demo's
# German language file (UTF-8 with a byte-order mark). Its texts name the
# links and go into uninstall.dat's Language group as single-byte text; a
# text that the file lacks keeps its built-in English default.
source "$(dirname "$0")/silent_common.sh"
note_shell_folders

GUID='{0E2E5111-0009-4C1A-9E00-51E2E0000009}'
NAME='QV Sprache'
dir=$(copy_example language)
ini=$dir/setup/setup.ini
ini_set "$ini" Info GUID "$GUID"
ini_set "$ini" Settings DefaultDir "%ProgramFiles%$NAME"
ini_set "$ini" StartMenue DefaultDir "$NAME"
ini_set "$ini" StartMenue ProgLink "$NAME"
ini_set "$ini" Task Desktop 0
ini_set "$ini" UserTask Number 0
build_installer "$dir" QvSprache.exe

I="C:\\Program Files\\$NAME\\"
S="$PROGRAMS_MENU\\$NAME\\"
on_exit "rm -rf '$(host_path "$I")' '$(host_path "$S")'"
on_exit "reg_import '[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID]'"

note "install as a German user"
# Wine takes the user's language from the locale variables (through env, so
# that this shell does not try to switch to a locale the host may lack).
(cd "$dir" && timeout 300 env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 wine64 QvSprache.exe /Q) ||
  fail "Install.exe /Q exited with $?"
[ -f "$(host_path "${S}Hilfe.lnk")" ] || fail "no help link named in German"
[ ! -e "$(host_path "${S}Help.lnk")" ] || fail "a help link named in English"

data=$(host_path "${I}uninstall.dat")
# Windows-1252, as the installer's texts are single-byte: "ä" is the byte E4.
expect_eq "$(ini_group "$data" Language | iconv -f WINDOWS-1252 -t UTF-8)" "Titel = Programm deinstallieren
Msg = Programmdateien und Registrierungseinträge werden entfernt.
Version = Version
UninstInfo = Folgendes Programm von Ihrem Computer entfernen:
DelAll = Alle(!) Dateien im Ordner löschen (auch eigene Dateien).
Error = Deinstallation nicht möglich.
Mutex = Close Program 'Quorvel Demo' first!|Then press OK!
Status = Deinstallation abgeschlossen.
Logon = Login as administrator
User = Username:
Password = Password:
RQ_Titel = Error - Login
RQ_Msg = Login failed.
OK = OK
Cancel = Abbrechen
Ready = Fertig
Login = Login" "[Language] in German"
grep -q $'Registrierungseintr\xe4ge' "$data" || fail "the text is not single-byte"
expect_eq "$(ini_value "$data" StartMenu Help)" "${S}Hilfe.lnk" "Help of [StartMenu]"
expect_eq "$(ini_value "$data" StartMenu Uninstall)" "${S}Deinstallieren.lnk" "Uninstall of [StartMenu]"
echo "PASS"
