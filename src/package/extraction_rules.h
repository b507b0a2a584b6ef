#pragma once
// The rules of extraction that are functions of text alone: which entry names
// may be written, which existing files the keep list protects, where the
// program-files package lies, and the single-byte code page of entry names.
// Portable, so that the builder and the native tests share them.
#include <string>

namespace qv {

// True when writing `name` below a target folder stays inside that folder.
// Refused: an empty name; a leading "\" or "/" (rooted or UNC); any ":" (a
// drive, drive-relative path or alternate data stream); an empty part inside
// the name; and a part made only of dots and blanks ("..", and the forms that
// Windows trims to ".."). A trailing separator is allowed (folder names).
bool IsSafeEntryName(const std::string& name);

// The extension of an entry name: the text after its last ".", when that "."
// comes after the last "\" or "/"; otherwise empty.
std::string EntryExtension(const std::string& name);

// The folder part of a name: up to and including its last "\" or "/"; empty
// when it has none.
std::string EntryFolderPart(const std::string& name);

// Keep list: extensions without dots, each followed by "|" ("ini|dat|"). The
// number of items is the number of "|"; a non-empty text without any counts
// as one item. Item i (from 1) is the i-th field between "|" separators.
int CountKeepItems(const std::string& keepList);
std::string KeepItem(const std::string& keepList, int index);
// True when the extension of `name` equals one of the counted items (exact,
// case-sensitive).
bool KeepListProtects(const std::string& keepList, const std::string& name);

// The path with "\" appended unless it already ends with one.
std::string WithTrailingBackslash(const std::string& path);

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
