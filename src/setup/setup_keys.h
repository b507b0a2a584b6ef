#pragma once
// The reference table of setup.ini: every group and key the installer reads,
// with its value type, its default and what it does. One row per key in
// setup_keys.def, from which the reader (setup_config.h) is made too, so the
// table and the reading cannot differ. The builder checks a setup.ini against
// it and prints it as the setup author's reference.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

enum class SetupValueType : uint8_t {
  kText,         // a text, blanks around it removed
  kTrimmedText,  // a text with blanks removed at both ends once more after its reading
  kFlag8,        // an integer of which the low 8 bits count: 256 is 0, any other non-zero value is set
  kInteger32,    // a 32-bit integer
  kNumber16,     // an integer of which the low 16 bits count, signed: 65539 is 3, 40000 is negative
  kList,         // a text holding a list, "item|item|"
  kTaskLines,    // the numbered keys Task1 .. Task<Number>, one user-task line each
};

struct SetupKey {
  const char* group;
  const char* key;  // "Task<N>" for the numbered user-task lines
  SetupValueType type;
  const char* defaultValue;  // the value of a missing key, as text
  // Empty, or what the value of a missing key is taken from where it is used
  // (another key, the previous installation); defaultValue does not apply then.
  const char* defaultFrom;
  const char* effect;  // one line for setup authors
};

// The rows in the order of setup_keys.def.
extern const SetupKey kSetupKeys[];
extern const size_t kSetupKeyCount;

// The row of `group` and `key`, names compared without regard to ASCII case as
// the installer reads them; "Task" followed by decimal digits finds the row
// "Task<N>" of UserTask. Null for a key the installer does not read.
const SetupKey* FindSetupKey(std::string_view group, std::string_view key);

// The name of a value type as the reference shows it ("text", "8-bit flag", ...).
const char* SetupValueTypeName(SetupValueType type);

}  // namespace qv
