#pragma once
// The user-task kinds with their fields and the folder codes, as setup
// authors meet them (the setup.ini keys are the installer's own table,
// setup/setup_keys.h). The checks test task lines against them, and the
// reference for setup authors (docs/setup-reference.md) is generated from
// them.
#include <cstddef>
#include <cstdint>

namespace qv::build {

struct TaskField {
  const char* name;
  bool required;  // the task does nothing useful while it is empty
};
struct KnownTaskKind {
  int kind;
  const char* action;
  TaskField fields[6];  // fields 2 to 7; a null name ends the list
  const char* example;  // a whole task line
};
// Kinds 0 to 6 and 8 to 10, in order; null for any other kind (7 and those
// outside 0 to 10 do nothing).
const KnownTaskKind* FindTaskKind(int kind);
const KnownTaskKind* KnownTaskKinds(size_t* count);

// The folder codes that a setup author meets (through the folder macros and
// the user tasks), with what each folder is.
struct KnownFolderCode {
  int32_t code;
  const char* folder;
};
const KnownFolderCode* KnownFolderCodes(size_t* count);
// The folder of a code, or null for a code not among them.
const char* FolderCodeDescription(int32_t code);

}  // namespace qv::build
