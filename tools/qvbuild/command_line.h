#pragma once
// The builder's command-line conventions, kept in one place: an option is
// "--name value" or "--name=value", a flag takes no value, "--" ends the
// options, everything else is an operand. Each command describes its options
// in a table of rows; the same table makes the command's --help text, so the
// two cannot drift apart.
#include <functional>
#include <string>
#include <vector>

namespace qv::build {

struct OptionRow {
  const char* name;   // "--out"
  const char* value;  // the value's placeholder ("FILE"); nullptr for a flag
  const char* help;   // one line for --help
  // Takes the value ("" for a flag); returns a problem, or "" when it is fine.
  std::function<std::string(const std::string& value)> apply;
};

struct CommandSyntax {
  const char* name;      // "build"
  const char* operands;  // "FILE DIR", or "" when the command takes none
  const char* summary;   // what the command does, a few lines
  std::vector<OptionRow> options;
  size_t minOperands = 0, maxOperands = 0;
};

enum class ParseOutcome { kRun, kHelpShown, kUsageError };

// Applies the options of `args` through the command's table and collects its
// operands. "--help" prints the command's help and gives kHelpShown; a
// problem prints with the command's usage and gives kUsageError.
ParseOutcome ParseCommand(const CommandSyntax& syntax, const std::vector<std::string>& args,
                          std::vector<std::string>* operands);

// The command's usage line and its options, one per line.
std::string CommandHelp(const CommandSyntax& syntax);

// A whole decimal number within [low, high].
bool ParseWholeNumber(const std::string& text, long low, long high, long* out);

}  // namespace qv::build
