#pragma once
// The files-in-use window (window 7), shown by the wizard before it writes
// the program files when running programs hold files that the installation
// replaces: the programs (or, where the system cannot name them, the files)
// and three answers.
#include <string>
#include <vector>

namespace qv {

class WindowServices;
struct TextTable;

constexpr int kFilesInUseWindow = 7;
constexpr int kFilesInUseMessage = 81;
constexpr int kFilesInUseList = 82;
constexpr int kFilesInUseRetry = 83;
constexpr int kFilesInUseClose = 84;
constexpr int kFilesInUseContinue = 85;

enum class FilesInUseAnswer {
  kRetry,     // look again (the user closed the programs)
  kClose,     // the installer closes them
  kContinue,  // go on; the copy replaces what it can
};

// Shows `lines` and waits for an answer; closing the window is Retry. When
// the window cannot be made the answer is Continue, as for a run without a
// window.
FilesInUseAnswer AskAboutFilesInUse(WindowServices& ui, const TextTable& texts, const std::vector<std::string>& lines,
                                    bool canClose);

}  // namespace qv
