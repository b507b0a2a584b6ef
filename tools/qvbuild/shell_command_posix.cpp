#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "shell_command.h"

namespace qv::build {

std::string QuoteForShell(const std::filesystem::path& path) {
  // Inside single quotes only the quote itself is special: close the quotes,
  // put an escaped quote, open them again.
  std::string quoted = "'";
  for (char c : path.string()) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

int RunShellCommand(const std::string& command, std::string* problem) {
  std::fflush(nullptr);  // the command's output follows ours, not before it
  const int status = std::system(command.c_str());
  if (status == -1) {
    *problem = "the shell could not be started";
    return -1;
  }
  if (WIFSIGNALED(status)) {
    *problem = "the command was ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  if (!WIFEXITED(status)) {
    *problem = "the command did not end normally";
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace qv::build
