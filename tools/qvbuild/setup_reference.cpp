/*
 * Builds markdown tables from the code's own tables and splices them into a hand-written document
 * between paired HTML-comment markers. UpdateReferenceDocument scans for each begin marker, takes
 * the block name up to " -->", asks GeneratedReferenceBlock for that block's table, and copies the
 * document through with the old content swapped for the new table. Cell and Code escape text so
 * that no value can end a cell or a row early. A document holding any of the setup reference's
 * five blocks must hold all five, while the uninstall.dat block is outside that set and may stand
 * alone.
 */
#include "setup_reference.h"

#include <map>

#include "author_tables.h"
#include "platform/folders.h"
#include "setup/setup_keys.h"
#include "setup/text_table.h"
#include "setup/uninstall_dat_keys.h"

namespace qv::build {
namespace {

// The blocks that mark a document as the setup authors' reference; "uninstall-dat" is known to
// GeneratedReferenceBlock but is not one of them.
const char* const kBlocks[] = {"setup-keys", "task-kinds", "folder-macros", "folder-codes", "language-keys"};
const char kBegin[] = "<!-- generated: ";
const char kEnd[] = "<!-- end of generated: ";
const char kClose[] = " -->";

// A table cell: "|" would end it, a line break would end the row.
std::string Cell(const std::string& text) {
  std::string out;
  // Example: "a|b" becomes "a\|b", and a line break becomes a space, so a multi-line text stays in
  // one row.
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}
// Backticks only around non-empty text, so an empty value gives an empty cell and not an empty
// code span.
std::string Code(const std::string& text) { return text.empty() ? "" : "`" + Cell(text) + "`"; }

std::string SetupKeys() {
  std::string out = "| Group | Key | Type | Default | Effect |\n|---|---|---|---|---|\n";
  for (size_t i = 0; i < kSetupKeyCount; ++i) {
    const SetupKey& key = kSetupKeys[i];
    // A default taken from another value where it is used is named in words.
    const std::string fallback = *key.defaultFrom != 0    ? Cell(key.defaultFrom)
                                 : *key.defaultValue == 0 ? "(empty)"
                                                          : Code(key.defaultValue);
    out += "| " + std::string(key.group) + " | " + key.key + " | " + SetupValueTypeName(key.type) + " | " + fallback +
           " | " + Cell(key.effect) + " |\n";
  }
  return out;
}

std::string TaskKinds() {
  std::string out = "| Kind | Action | Fields 2, 3, ... (* must not be empty) | Example |\n|---|---|---|---|\n";
  size_t count = 0;
  const KnownTaskKind* kinds = KnownTaskKinds(&count);
  for (size_t i = 0; i < count; ++i) {
    std::string fields;
    for (const TaskField& field : kinds[i].fields) {
      if (field.name == nullptr) break;
      if (!fields.empty()) fields += "; ";
      // A field's index in the array plus 2 is its field number in a task line: the third entry,
      // index 2, is listed as field 4.
      fields += std::to_string(&field - kinds[i].fields + 2) + ": " + field.name + (field.required ? " *" : "");
    }
    out += "| " + std::to_string(kinds[i].kind) + " | " + Cell(kinds[i].action) + " | " + Cell(fields) + " | " +
           Code(kinds[i].example) + " |\n";
  }
  return out;
}

// Fills *out row by row; on a false return the table is left partial, and GeneratedReferenceBlock
// passes the failure on.
bool MacroTable(std::string* out) {
  *out = "| Macro | Folder code | Folder |\n|---|---|---|\n";
  size_t count = 0;
  const FolderMacro* macros = qv::FolderMacros(&count);
  for (size_t i = 0; i < count; ++i) {
    const char* folder = FolderCodeDescription(macros[i].code);
    if (folder == nullptr) return false;  // a macro whose folder the reference cannot name
    *out += "| " + Code(macros[i].name) + " | " + std::to_string(macros[i].code) + " | " + folder + " |\n";
  }
  return true;
}

std::string FolderCodes() {
  std::string out = "| Folder code | Folder |\n|---|---|\n";
  size_t count = 0;
  const KnownFolderCode* codes = KnownFolderCodes(&count);
  for (size_t i = 0; i < count; ++i) out += "| " + std::to_string(codes[i].code) + " | " + codes[i].folder + " |\n";
  return out;
}

std::string UninstallDatKeys() {
  std::string out = "| Group | Key | Default | Meaning |\n|---|---|---|---|\n";
  for (size_t i = 0; i < kUninstallDatRowCount; ++i) {
    const UninstallDatRow& row = kUninstallDatRows[i];
    out += "| " + std::string(row.group) + " | " + row.key + " | " + Code(row.defaultText) + " | " + Cell(row.meaning) +
           " |\n";
  }
  return out;
}

std::string LanguageKeys() {
  std::string out = "| Group | Key | Default |\n|---|---|---|\n";
  for (size_t i = 0; i < TextCount(); ++i) {
    const TextName name = TextNameAt(i);
    const std::string fallback = TextDefaultAt(i, "<Titel>", "<Version>");
    out += "| " + std::string(name.group) + " | " + name.key + " | " + (fallback.empty() ? "(empty)" : Code(fallback)) +
           " |\n";
  }
  return out;
}

}  // namespace

// "folder-macros" is the only block whose making can fail; every other known name always succeeds.
bool GeneratedReferenceBlock(const std::string& name, std::string* markdown) {
  if (name == "setup-keys")
    *markdown = SetupKeys();
  else if (name == "task-kinds")
    *markdown = TaskKinds();
  else if (name == "folder-macros")
    return MacroTable(markdown);
  else if (name == "folder-codes")
    *markdown = FolderCodes();
  else if (name == "language-keys")
    *markdown = LanguageKeys();
  else if (name == "uninstall-dat")
    *markdown = UninstallDatKeys();
  else
    return false;
  return true;
}

bool UpdateReferenceDocument(const std::string& document, std::string* updated, std::string* error) {
  std::map<std::string, int> seen;
  updated->clear();
  size_t pos = 0;
  for (;;) {
    const size_t begin = document.find(kBegin, pos);
    if (begin == std::string::npos) break;
    // sizeof counts the terminating zero, hence the -1: the name starts right after "<!--
    // generated: ".
    const size_t nameAt = begin + sizeof kBegin - 1;
    const size_t nameEnd = document.find(kClose, nameAt);
    if (nameEnd == std::string::npos) {
      *error = "a \"" + std::string(kBegin) + "\" line is not closed by \"" + kClose + "\"";
      return false;
    }
    const std::string name = document.substr(nameAt, nameEnd - nameAt);
    std::string markdown;
    if (!GeneratedReferenceBlock(name, &markdown)) {
      *error = "no generated block is called \"" + name + "\", or its table cannot be made";
      return false;
    }
    // The end marker is looked for after the begin marker, so a block must be closed by an end
    // marker with the same name that follows it.
    const std::string endMark = kEnd + name + kClose;
    const size_t end = document.find(endMark, nameEnd);
    if (end == std::string::npos) {
      *error = "the generated block \"" + name + "\" has no \"" + endMark + "\"";
      return false;
    }
    ++seen[name];
    // Copies through the begin marker, then a line break and the new table; the old content up to
    // the end marker is dropped, and pos set to the end marker makes the next copy start with that
    // marker.
    const size_t contentAt = nameEnd + sizeof kClose - 1;
    updated->append(document, pos, contentAt - pos);
    *updated += "\n" + markdown;
    pos = end;
  }
  // The text after the last block, or the whole document when no begin marker was found.
  updated->append(document, pos, std::string::npos);
  // The setup authors' reference holds every block of its own; another
  // document (the uninstall.dat layout) holds the blocks it names.
  bool setupReference = false;
  // Any one of the five blocks makes this the setup reference; a document holding only
  // "uninstall-dat" skips the completeness test below.
  for (const char* block : kBlocks) setupReference = setupReference || seen[block] > 0;
  if (seen.empty()) {
    *error = "no generated block";
    return false;
  }
  // In the setup reference each of the five blocks must appear at least once.
  for (const char* block : kBlocks) {
    if (setupReference && seen[block] == 0) {
      *error = "the generated block \"" + std::string(block) + "\" is missing";
      return false;
    }
  }
  return true;
}

}  // namespace qv::build
