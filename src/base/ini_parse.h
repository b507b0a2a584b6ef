#pragma once
// The text rules of preference files, apart from any file handling: the
// in-place parse of a file's bytes into a line list, the write-back form, the
// comparison of names and the UTF-8 conversion of texts.
//
// A file is a run of lines, each ended by any run of CR and LF:
//
//   [name]anything      group line: name up to "]" (blanks inside belong to it)
//   ;text  or  ; text   comment line (one space after ";" is not part of it)
//   key = value         key line: blanks around key, "=" and value dropped,
//                        except the value's trailing blanks; no "=" means an
//                        empty value
//
// Spaces and tabs before a line are skipped and blank lines vanish. The text
// ends at its first zero byte: a zero byte inside the file ends the parse just
// as the zero bytes after the file's bytes do.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class IniLineKind : uint8_t { Group, Comment, Key };

struct IniLine {
  IniLineKind kind = IniLineKind::Key;
  // Group name, comment text or key; and the value of a key line. Parsed lines
  // point into the file buffer; lines set by writes point into `own`.
  const char* name = "";
  const char* value = "";
  struct OwnTexts {
    std::string name, value;
  };
  std::unique_ptr<OwnTexts> own;

  // Gives the line texts of its own (they outlive the file buffer).
  void SetTexts(std::string newName, std::string newValue);
};

// Parses the zero-terminated `text` in place: zero bytes are written where
// names and texts end, and the lines appended to `lines` point into `text`,
// which must outlive them.
void ParseIniText(char* text, std::vector<IniLine>& lines);

// The file as it is written back: in a UTF-8 file first EF BB BF CR LF, then
// every line normalised ("[name]", "; text", "key = value"), each followed by
// CR LF.
std::string ComposeIniText(const std::vector<IniLine>& lines, bool utf8);

// Whether `bytes` begin with the UTF-8 byte-order mark EF BB BF, which makes
// a preference file a UTF-8 one; the mark itself is not part of its text.
constexpr size_t kUtf8MarkSize = 3;
bool StartsWithUtf8Mark(std::string_view bytes);

// Names compare like _stricmp: equal when they differ at most in the case of
// the ASCII letters A to Z.
bool IniNamesEqual(const char* a, const char* b);

// Single-byte text (a byte stands for U+0000..U+00FF) to UTF-8.
std::string Utf8FromSingleByte(std::string_view text);
// UTF-8 to single-byte text. Gives the empty text for a stray continuation
// byte, a lead byte F8..FF, a bad continuation byte or a character above U+00FF.
// A sequence cut off by the end of the text, or a character U+0000, ends the
// text before it.
std::string SingleByteFromUtf8(std::string_view text);

// The index of the first group line named `name`, or -1.
ptrdiff_t FindIniGroup(const std::vector<IniLine>& lines, const char* name);
// The index of the first key line named `key` in the section that follows the
// group line `group` (-1: the lines before the first group), or -1.
ptrdiff_t FindIniKey(const std::vector<IniLine>& lines, ptrdiff_t group, const char* key);
// A key line's value as a text: blanks removed at both ends, the text of a
// UTF-8 file turned single-byte.
std::string IniValueText(const char* value, bool utf8);

// `text` less its leading / trailing spaces and tabs.
std::string_view TrimLeadingBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace qv
