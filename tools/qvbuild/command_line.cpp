/*
 * Parses a command's arguments against its table of OptionRow entries and builds the same table's
 * --help text. ParseCommand goes through the arguments once, from left to right. It looks up each
 * option with FindRow and hands its value to the row's `apply` callback, so options take effect in
 * the order given. A usage problem goes through UsageError, which prints the message, the usage
 * line and a pointer to --help.
 */
#include "command_line.h"

#include <cstdio>
#include <cstdlib>

namespace qv::build {
namespace {

// Matches names exactly and in full, so "--ou" does not find "--out". With two rows of the same
// name, the first one wins.
const OptionRow* FindRow(const CommandSyntax& syntax, const std::string& name) {
  for (const OptionRow& row : syntax.options) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::string UsageLine(const CommandSyntax& syntax) {
  std::string line = std::string("qvbuild ") + syntax.name;
  // `operands` must not be null; an empty string leaves the usage line without operands.
  if (*syntax.operands) line += std::string(" ") + syntax.operands;
  if (!syntax.options.empty()) line += " [options]";
  return line;
}

ParseOutcome UsageError(const CommandSyntax& syntax, const std::string& problem) {
  std::fprintf(stderr, "qvbuild %s: %s\nusage: %s\n(qvbuild %s --help lists the options)\n", syntax.name,
               problem.c_str(), UsageLine(syntax).c_str(), syntax.name);
  return ParseOutcome::kUsageError;
}

}  // namespace

std::string CommandHelp(const CommandSyntax& syntax) {
  std::string text = "usage: " + UsageLine(syntax) + "\n" + syntax.summary + "\n";
  if (syntax.options.empty()) return text;
  text += "options (--name value or --name=value):\n";
  for (const OptionRow& row : syntax.options) {
    std::string left = std::string("  ") + row.name;
    if (row.value) left += std::string(" ") + row.value;
    // Option names are padded to column 26. "  --out FILE" (12 characters) gets 14 spaces, while a
    // left part of 26 characters or more puts its help on the next line, indented 26 spaces.
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "\n" + std::string(26, ' ');
    text += left + row.help + "\n";
  }
  return text;
}

ParseOutcome ParseCommand(const CommandSyntax& syntax, const std::vector<std::string>& args,
                          std::vector<std::string>* operands) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and anything not starting with '-' is an operand. After "--", every argument is
    // one, even "--help".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands->push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", CommandHelp(syntax).c_str());
      // Help returns at once: later arguments are neither applied nor checked, and the operand
      // count is not checked.
      return ParseOutcome::kHelpShown;
    }
    const size_t equals = arg.find('=');
    // The split is at the first '=': "--set=A.B=C" has the name "--set" and the value "A.B=C".
    // Without an '=', the name is the whole argument.
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = FindRow(syntax, name);
    if (row == nullptr) return UsageError(syntax, "unknown option " + name);
    std::string value;
    if (row->value == nullptr) {
      if (equals != std::string::npos) return UsageError(syntax, name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whole even if it starts with '-', so "--out -x" sets the value
      // "-x".
      value = args[++i];
    } else {
      return UsageError(syntax, name + " needs a value (" + row->value + ")");
    }
    // A row's callback may already have changed settings before a later argument makes the parse
    // fail.
    const std::string problem = row->apply(value);
    if (!problem.empty()) return UsageError(syntax, problem);
  }
  // Operands are counted only after all options are applied, so with a wrong count every option
  // has still been applied.
  if (operands->size() < syntax.minOperands || operands->size() > syntax.maxOperands) {
    const std::string wanted = *syntax.operands ? std::string(syntax.operands) : std::string("no operands");
    return UsageError(syntax, "takes " + wanted + ", got " + std::to_string(operands->size()) + " operand" +
                                  (operands->size() == 1 ? "" : "s"));
  }
  return ParseOutcome::kRun;
}

bool ParseWholeNumber(const std::string& text, long low, long high, long* out) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The empty check is needed because strtol leaves `end` at the terminating zero for "". Trailing
  // text fails ("12x"). strtol accepts leading spaces and a sign. An overflowing value is clamped
  // by strtol to LONG_MIN or LONG_MAX and then fails the range check unless the range reaches that
  // far.
  if (text.empty() || *end != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

}  // namespace qv::build
