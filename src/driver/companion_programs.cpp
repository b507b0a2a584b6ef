/*
 * Portable rules for the companion programs: when the before- and after-setup programs run, and
 * how the running-instance warning text is built.
 */
#include "driver/companion_programs.h"

namespace qv {

const char kWhileSetupStopMarker[] = "StartQV.exe";

int AskUser(const MessageFunction& show, const std::string& title, const std::string& text,
            uint32_t flags) {
  return show ? show(title, text, flags) : kAnswerOk;
}

bool BeforeSetupRuns(int runMode, int32_t prgFlag) {
  // Run modes 1 and 2 run the before-setup program; in any other mode it runs only when prgFlag is
  // non-zero.
  return runMode == 1 || runMode == 2 || prgFlag != 0;
}

bool AfterSetupRuns(int runMode) { return runMode == 1 || runMode == 3; }

std::string ReplaceTitel(const std::string& text, const std::string& titel) {
  static const std::string kMark = "$Titel";
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  // The search resumes after each mark, so a title that itself contains "$Titel" is not replaced
  // again.
  for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, from)) {
    out.append(text, from, at - from);
    out += titel;
    from = at + kMark.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string RunningInstanceWarningText(const std::string& msg, const std::string& titel,
                                       const std::string& msg2) {
  return ReplaceTitel(msg, titel) + '\n' + msg2;
}

}  // namespace qv
