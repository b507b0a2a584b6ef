#pragma once
// The rules of extraction that are functions of text alone: which entry names
// may be written, which existing files the keep list protects, where the
// program-files package lies, and the single-byte code page of entry names.
// Portable, so that the builder and the native tests share them.
#include <string>

namespace qv {

// True when writing `name` below a target folder stays inside that folder and
// lands on the file the name says. Refused: an empty name; a leading "\" or
// "/" (rooted or UNC); an empty part inside the name; a part made only of dots
// and blanks ("..", and the forms that Windows trims to ".."); and any part
// that EntryNamePartProblem refuses, which takes in every ":" (a drive, a
// drive-relative path or an alternate data stream) and the device names. A
// trailing separator is allowed (folder names).
bool IsSafeEntryName(const std::string& name);

// Why one part of a name (the text between separators) cannot be a file or
// folder name on Windows; empty when it can. Refused: an empty part, control
// characters, any of < > : " / \ | ? *, a trailing dot or blank (Windows drops
// them, so "a.txt." would land on "a.txt"), and device names in any letter
// case, also with an extension ("nul.txt" opens the device NUL, not a file).
std::string EntryNamePartProblem(const std::string& part);

// True for the names of devices that Windows finds in every folder: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with a superscript 1, 2
// or 3 instead of the digit), in any letter case, with blanks after them or
// an extension ("con.txt", "NUL .log").
bool IsWindowsDeviceName(const std::string& part);

// Windows' limits for the path of one create call through the single-byte
// functions: MAX_PATH (260) characters with the terminating zero, and for a
// folder 12 fewer, so that an 8.3 name still fits in it. True when `path`
// (a folder when it ends with a separator, else a file) and every folder on
// the way to it fit; trailing separators do not count.
bool FitsWindowsPathLimits(const std::string& path);

// The extension of an entry name: the text after its last ".", when that "."
// comes after the last "\" or "/"; otherwise empty.
std::string EntryExtension(const std::string& name);

// Keep list: extensions without dots, each followed by "|" ("ini|dat|"). The
// number of items is the number of "|"; a non-empty text without any counts
// as one item. Item i (from 1) is the i-th field between "|" separators.
int CountKeepItems(const std::string& keepList);
std::string KeepItem(const std::string& keepList, int index);
// True when the extension of `name` equals one of the counted items (exact,
// case-sensitive).
bool KeepListProtects(const std::string& keepList, const std::string& name);

// The split program-files package: the installer's full path with every
// ".exe" (exact case) replaced by ".pkj".
std::string SplitPackagePath(const std::string& installerFile);

// Entry names are single-byte text in Windows-1252. Converts UTF-8 to it;
// false (and `out` unchanged) when the text is not valid UTF-8 or holds a
// character that Windows-1252 has no byte for.
bool Utf8ToWindows1252(const std::string& utf8, std::string* out);
// The reverse; bytes that Windows-1252 leaves undefined map to U+0080..U+009F
// as the system's own conversion does.
std::string Windows1252ToUtf8(const std::string& text);

}  // namespace qv
