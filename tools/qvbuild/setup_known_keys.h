#pragma once
// What the builder knows of the setup author's vocabulary: the setup.ini keys
// that the installer reads (group, key, kind of value, default, effect), the
// user-task kinds with their fields, and what each folder macro stands for.
// The checks test setup folders against it, and the reference for setup
// authors (docs/setup-reference.md) is generated from it.
#include <cstddef>
#include <cstdint>

namespace qv::build {

enum class SetupValueType {
  kText,
  kFlag,       // an integer of which the low 8 bits count: 256 is not set
  kInteger,    // a signed 32-bit integer
  kInteger16,  // the low 16 bits count, signed
};
const char* SetupValueTypeName(SetupValueType type);

struct KnownSetupKey {
  const char* group;
  const char* key;
  SetupValueType type;
  const char* defaultValue;  // as a setup author would write it; "" for empty
  const char* effect;
};

// Every key; UserTask.Task1, Task2, ... stand as the one key "Task<n>".
const KnownSetupKey* KnownSetupKeys(size_t* count);
// "Task" followed by decimal digits in the group UserTask.
bool IsUserTaskLineKey(const char* group, const char* key);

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
