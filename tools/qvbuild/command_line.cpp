#include "command_line.h"

#include <cstdio>
#include <cstdlib>

namespace qv::build {
namespace {

const OptionRow* FindRow(const CommandSpec& spec, const std::string& name) {
  for (const OptionRow& row : spec.options) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::string UsageLine(const CommandSpec& spec) {
  std::string line = std::string("qvbuild ") + spec.name;
  if (*spec.operands) line += std::string(" ") + spec.operands;
  if (!spec.options.empty()) line += " [options]";
  return line;
}

ParseOutcome UsageError(const CommandSpec& spec, const std::string& problem) {
  std::fprintf(stderr, "qvbuild %s: %s\nusage: %s\n(qvbuild %s --help lists the options)\n", spec.name, problem.c_str(),
               UsageLine(spec).c_str(), spec.name);
  return ParseOutcome::kUsageError;
}

}  // namespace

std::string CommandHelp(const CommandSpec& spec) {
  std::string text = "usage: " + UsageLine(spec) + "\n" + spec.summary + "\n";
  if (spec.options.empty()) return text;
  text += "options (--name value or --name=value):\n";
  for (const OptionRow& row : spec.options) {
    std::string left = std::string("  ") + row.name;
    if (row.value) left += std::string(" ") + row.value;
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "\n" + std::string(26, ' ');
    text += left + row.help + "\n";
  }
  return text;
}

ParseOutcome ParseCommand(const CommandSpec& spec, const std::vector<std::string>& args,
                          std::vector<std::string>* operands) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands->push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", CommandHelp(spec).c_str());
      return ParseOutcome::kHelpShown;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = FindRow(spec, name);
    if (row == nullptr) return UsageError(spec, "unknown option " + name);
    std::string value;
    if (row->value == nullptr) {
      if (equals != std::string::npos) return UsageError(spec, name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return UsageError(spec, name + " needs a value (" + row->value + ")");
    }
    const std::string problem = row->apply(value);
    if (!problem.empty()) return UsageError(spec, problem);
  }
  if (operands->size() < spec.minOperands || operands->size() > spec.maxOperands) {
    const std::string wanted = *spec.operands ? std::string(spec.operands) : std::string("no operands");
    return UsageError(spec, "takes " + wanted + ", got " + std::to_string(operands->size()) + " operand" +
                                (operands->size() == 1 ? "" : "s"));
  }
  return ParseOutcome::kRun;
}

bool ParseWholeNumber(const std::string& text, long low, long high, long* out) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

}  // namespace qv::build
