#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "shell_command.h"

namespace qv::build {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::string QuoteForShell(const std::filesystem::path& path) {
  // cmd.exe expands %NAME% even between quotes. Each "%" is put outside the
  // quotes, so that any text between two of them starts with a quote: no
  // variable has such a name, and cmd leaves an unknown one as it stands. The
  // pieces still make one word, as no blank lies outside the quotes.
  std::string quoted = "\"";
  for (char c : path.u8string()) {
    if (c == '%')
      quoted += "\"%\"";
    else
      quoted += c;
  }
  return quoted + "\"";
}

int RunShellCommand(const std::string& command, std::string* problem) {
  std::fflush(nullptr);
  // cmd.exe /c drops the first and the last quote of a line that starts with
  // one; quoting the whole line keeps the command's own quotes intact.
  const std::wstring line = Wide("\"" + command + "\"");
  if (line.empty()) {
    *problem = "the command is not valid UTF-8";
    return -1;
  }
  const int code = _wsystem(line.c_str());
  if (code == -1) {
    *problem = "the command interpreter could not be started";
    return -1;
  }
  return code;
}

}  // namespace qv::build
