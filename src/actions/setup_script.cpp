/*
 * Composes a setup script's code text and the command line that starts the script host, and reads
 * that command line back. ScriptValuesOf gathers the run's four values. ScriptConstantLines writes
 * one declaration per kConstantLines entry, and AppendScriptLines adds the script's own text with
 * CR LF line ends. A line built by ScriptHostCommandLine is accepted by ParseScriptHostCommandLine
 * as long as neither path holds a double quote.
 */
#include "actions/setup_script.h"

#include "setup/run_record.h"

namespace qv {

ScriptValues ScriptValuesOf(const RunRecord& record) {
  return ScriptValues{record.installFolder, record.setupFolder, record.startMenuFolder, record.config.guid};
}

namespace {

struct ConstantLine {
  const char* vbStart;
  const char* jsStart;
  // A pointer to member, so one table picks the field for both languages.
  std::string ScriptValues::*value;
};

// Names and order are what scripts in the field rely on; qvProgDir's two
// blanks before "=" are kept as they always were.
const ConstantLine kConstantLines[] = {
    {"Const qvProgDir = ", "var qvProgDir  = ", &ScriptValues::installFolder},
    {"Const qvSetupDir = ", "var qvSetupDir = ", &ScriptValues::setupFolder},
    {"Const qvStartMenuDir = ", "var qvStartMenuDir = ", &ScriptValues::startMenuFolder},
    {"Const qvGUID = ", "var qvGUID = ", &ScriptValues::guid},
};

// Folds ASCII letters only; it is used for the file extension.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

ScriptLanguage ScriptLanguageOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot before the file name is in a folder name: "C:\my.dir\setup" gives Unknown.
  if (dot == std::string::npos || dot < nameStart) return ScriptLanguage::Unknown;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = LowerAscii(c);
  if (extension == "vbs") return ScriptLanguage::VBScript;
  if (extension == "js") return ScriptLanguage::JScript;
  return ScriptLanguage::Unknown;
}

std::string EscapeJScriptString(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string EscapeVBScriptString(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out;
}

std::string ScriptConstantLines(ScriptLanguage language, const ScriptValues& values) {
  std::string lines;
  if (language == ScriptLanguage::Unknown) return lines;
  for (const ConstantLine& line : kConstantLines) {
    const std::string& value = values.*line.value;
    if (language == ScriptLanguage::VBScript) {
      lines += line.vbStart;
      // A value a"b becomes "a""b", with no statement end.
      lines += '"' + EscapeVBScriptString(value) + '"';
    } else {
      lines += line.jsStart;
      lines += '"' + EscapeJScriptString(value) + "\";";
    }
    lines += "\r\n";
  }
  return lines;
}

void AppendScriptLines(const std::string& text, std::string& code) {
  size_t start = 0;
  const size_t size = text.size();
  // "a\r\nb\rc" appends "a", "b", "c", each with CR LF. "a\n\nb" keeps the empty middle line. A
  // final line end adds no empty line, and empty text appends nothing.
  while (start < size) {
    size_t end = start;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    code.append(text, start, end - start);
    code += "\r\n";
    // A CR directly followed by LF is one line end; LF CR is two.
    if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

namespace {

const char* LanguageWord(ScriptLanguage language) {
  switch (language) {
    case ScriptLanguage::VBScript:
      return "vbs";
    case ScriptLanguage::JScript:
      return "js";
    case ScriptLanguage::Unknown:
      break;
  }
  return "";
}

size_t SkipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// The end of the program name at the start of a command line: after its
// closing quote, or at the first blank.
size_t SkipProgramName(const std::string& text) {
  size_t at = SkipBlanks(text, 0);
  if (at < text.size() && text[at] == '"') {
    const size_t close = text.find('"', at + 1);
    // An unclosed quote makes the whole text the program name, so the parse then fails.
    return close == std::string::npos ? text.size() : close + 1;
  }
  while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
  return at;
}

// The word at `at` (up to a blank or the end) when it is `word`.
bool WordAt(const std::string& text, size_t at, const std::string& word) {
  if (text.compare(at, word.size(), word) != 0) return false;
  const size_t end = at + word.size();
  // The word must end at a blank or the text's end, so "--qv-script-hostx" does not match.
  return end == text.size() || text[end] == ' ' || text[end] == '\t';
}

}  // namespace

std::string ScriptHostCommandLine(const std::string& hostProgram, ScriptLanguage language,
                                  const std::string& codeFile) {
  return "\"" + hostProgram + "\" " + kScriptHostSwitch + " " + LanguageWord(language) + " \"" + codeFile + "\"";
}

bool ParseScriptHostCommandLine(const std::string& commandLine, ScriptLanguage* language, std::string* codeFile) {
  size_t at = SkipBlanks(commandLine, SkipProgramName(commandLine));
  if (!WordAt(commandLine, at, kScriptHostSwitch)) return false;
  // The switch's length, without its terminating null.
  at = SkipBlanks(commandLine, at + sizeof kScriptHostSwitch - 1);
  ScriptLanguage found = ScriptLanguage::Unknown;
  for (ScriptLanguage candidate : {ScriptLanguage::VBScript, ScriptLanguage::JScript}) {
    if (WordAt(commandLine, at, LanguageWord(candidate))) found = candidate;
  }
  if (found == ScriptLanguage::Unknown) return false;
  at = SkipBlanks(commandLine, at + std::string(LanguageWord(found)).size());
  if (at >= commandLine.size() || commandLine[at] != '"') return false;
  const size_t close = commandLine.find('"', at + 1);
  // An empty code file in "" is rejected.
  if (close == std::string::npos || close == at + 1) return false;
  // Anything but blanks after the closing quote rejects the line.
  if (SkipBlanks(commandLine, close + 1) != commandLine.size()) return false;
  *language = found;
  *codeFile = commandLine.substr(at + 1, close - at - 1);
  return true;
}

}  // namespace qv
