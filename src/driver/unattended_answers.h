#pragma once
// What an unattended run answers in place of a person. Each question that a
// silent installation can meet has one documented answer, the one that
// changes least:
//
//   running-instance warning   Cancel (exit code 4), or go on with /IGNORERUNNING
//   damaged package            no message; the run stops (exit code 2)
//   replace an existing file   only by a file whose version number is higher;
//                              otherwise the existing file stays
//   administrator login        not offered; what needed it counts as not
//                              written (exit code 3)
//   copy error                 not shown; counted (exit code 3)
//   association question       No
//   restart question           not asked (exit code 3010)
//   any other message box      UnattendedAnswer (base/message_box.h): Cancel,
//                              else No, else OK
//
// Each question and the answer taken goes into the run's log.
#include <string>

namespace qv {

// True when the version text `newer` ("1.2.10.0") is higher than `older`,
// compared number by number ("1.10" is higher than "1.9"). A text without a
// leading number, on either side, is never higher: without versions nothing
// says which file is newer, so the existing one stays.
bool VersionIsHigher(const std::string& newer, const std::string& older);

}  // namespace qv
