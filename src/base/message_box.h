#pragma once
// Message boxes: the kinds (buttons, icon, default button) as Windows'
// MessageBox takes them and the answers it gives, with the system's own
// values, so that portable code can choose a box and read its answer and tests
// can check both.
namespace qv {

// Buttons.
constexpr unsigned kMessageOk = 0x0;
constexpr unsigned kMessageOkCancel = 0x1;
constexpr unsigned kMessageYesNo = 0x4;
// Icons.
constexpr unsigned kMessageErrorIcon = 0x10;
constexpr unsigned kMessageQuestionIcon = 0x20;
constexpr unsigned kMessageWarningIcon = 0x30;
// The second button is the default one.
constexpr unsigned kMessageSecondButtonDefault = 0x100;

// Answers: the identifier of the button pressed.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// The answer an unattended run gives a box in place of a person: the one that
// changes nothing. Cancel where the box has it, else No, else OK (a box with
// only OK tells and asks nothing).
constexpr int UnattendedAnswer(unsigned flags) {
  switch (flags & 0xF) {
    case 0x1:  // OK, Cancel
    case 0x3:  // Yes, No, Cancel
    case 0x5:  // Retry, Cancel
    case 0x6:  // Cancel, Try again, Continue
      return kAnswerCancel;
    case 0x2: return 3;  // Abort, Retry, Ignore: Abort
    case 0x4: return kAnswerNo;
    default: return kAnswerOk;
  }
}

}  // namespace qv
