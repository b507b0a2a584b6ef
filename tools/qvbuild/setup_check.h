#pragma once
// The checks of a setup folder before it is packed: setup.ini and the
// language files read as the installer reads them, and every mistake that
// would build an installer which silently does the wrong thing reported
// with its file, its line and the fix. Errors refuse the build; warnings are
// printed (and refuse it too when the caller asks for strictness).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup_settings.h"

namespace qv::build {

enum class CheckSeverity { kWarning, kError };

struct CheckProblem {
  std::string file;  // "setup.ini", "deutsch.lng"
  int line = 0;      // from 1; 0: the file as a whole
  CheckSeverity severity = CheckSeverity::kError;
  std::string message;
};

struct SetupFolderView {
  const IniFileLines* setupIni = nullptr;
  // Names of the files in the setup folder as the package holds them
  // (Windows-1252), and a way to read one of them.
  std::vector<std::string> setupFiles;
  std::function<std::unique_ptr<IniFileLines>(const std::string& name)> readSetupFile;
  // The program folder's entry names ("\" between folders, folders end with
  // "\"), when it was given: then names relative to the installation folder
  // are looked for there.
  bool haveProgram = false;
  std::vector<std::string> programEntries;
  // The first bytes (a few KB at most) and the size of a file of the setup
  // folder, or of the program folder when `inProgram` is set ("\" between
  // folders); false when there is no such file. May be empty.
  std::function<bool(const std::string& name, bool inProgram, std::vector<uint8_t>* head, uint64_t* size)> readFileHead;
};

std::vector<CheckProblem> CheckSetupFolder(const SetupFolderView& view);

// "FILE:LINE: error: MESSAGE" ("FILE: ..." without a line); a warning reads
// as an error when `strict` is set.
std::string FormatCheckProblem(const CheckProblem& problem, bool strict);
// True when `problems` refuse a build.
bool ProblemsRefuse(const std::vector<CheckProblem>& problems, bool strict);

// The edit distance of two names, letters compared without regard to ASCII
// case: what the suggestions for a misspelt name are chosen by.
size_t NameDistance(const std::string& a, const std::string& b);

}  // namespace qv::build
