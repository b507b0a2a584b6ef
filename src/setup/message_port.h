#pragma once
// The message box as the actions need it: the window toolkit
// (ui/window_services.h) implements it, and a test can answer it.
#include <string>

namespace qv {

class MessagePort {
 public:
  virtual ~MessagePort() = default;
  // A Windows message box (flags as MessageBox takes them) over the active
  // window; returns the button pressed (kAnswerOk, kAnswerYes, ...).
  virtual int ShowMessage(const std::string& title, const std::string& text, unsigned flags) = 0;
};

}  // namespace qv
