// qvbuild: makes Install.exe from a setup folder and a program folder, and
// lists, extracts and verifies installers and packages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "check_command.h"
#include "commands.h"
#include "host_files.h"
#include "sign_step.h"

namespace {

using namespace qv::build;
namespace fs = std::filesystem;

const char kUsage[] =
    "usage:\n"
    "  qvbuild build --setup DIR --program DIR --stub INSTALLER --out FILE.exe\n"
    "                [--method lzma|jc] [--solid on|off] [--solid-limit MIB]\n"
    "                [--level 1-9] [--threads N] [--progress | --no-progress]\n"
    "                [--uninstaller FILE | --no-uninstaller]\n"
    "                [--sign-command \"CMD ... {in} ... {out}\"]\n"
    "                [--set Group.Key=Value ...] [--strict]\n"
    "      Packs the program folder (with a first uninstall.dat) as setup.pck among\n"
    "      the files of the setup folder, or as FILE.pkj beside the output when\n"
    "      Settings.Split is set in setup.ini, and appends the setup package to a\n"
    "      copy of the installer program.\n"
    "      --sign-command runs CMD on the finished installer ({in}: the installer,\n"
    "      {out}: where the signed one goes; no {out}: signs {in} in place; both\n"
    "      are replaced by quoted paths) and checks that the result is signed\n"
    "      and still verifies.\n"
    "      The setup folder is checked first (as by check); --set gives a setup.ini\n"
    "      value for the packed copy only (repeatable, e.g. --set Info.Version=2.1).\n"
    "  qvbuild check --setup DIR [--program DIR] [--strict]\n"
    "      Checks setup.ini and the language files as the installer reads them:\n"
    "      errors (FILE:LINE: error: ...) refuse a build, warnings are printed;\n"
    "      --strict counts warnings as errors.\n"
    "  qvbuild pack DIR --out FILE [--method lzma|jc] [--solid on|off] [--solid-limit MIB]\n"
    "                [--level 1-9] [--threads N] [--progress]\n"
    "      A stand-alone package of one folder.\n"
    "  Packing: --method lzma (the default) packs LZMA blocks, with a branch filter\n"
    "      for program code; --method jc the older blocks that every installer\n"
    "      reads. --solid on (the default with lzma) packs similar files together\n"
    "      in groups of at most --solid-limit MiB (default 64) that share one\n"
    "      stream. --level: 1 fastest, 9 smallest (the default for lzma; 6 for jc).\n"
    "  qvbuild list FILE          entries of an installer or package (and of its setup.pck)\n"
    "  qvbuild extract FILE DIR   writes the entries into DIR\n"
    "  qvbuild verify FILE        checks every checksum, offset and name (and the .pkj),\n"
    "                             and says whether the installer is signed\n"
    "For tests only (build): --damage checksum|setup-checksum|data-start|group-size|truncate=N\n"
    "  writes a damaged installer on purpose; --test-entry NAME=FILE adds a program\n"
    "  entry whose name is not checked.\n"
    "Exit codes: 0 success, 1 refused or damaged, 2 usage.\n";

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "qvbuild: %s\n", problem.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kExitUsage;
}

bool ParseNumber(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

// Shared options of build and pack; true when `args[i]` was one (i advanced).
bool PackOption(const std::vector<std::string>& args, size_t& i, PackSettings* pack, std::string* problem) {
  const std::string& a = args[i];
  auto value = [&]() -> const char* {
    if (i + 1 >= args.size()) {
      *problem = a + " needs a value";
      return nullptr;
    }
    return args[++i].c_str();
  };
  int n = 0;
  if (a == "--level") {
    const char* v = value();
    if (v && !ParseNumber(v, 1, 9, &n)) *problem = "--level takes 1 to 9";
    pack->level = n;
  } else if (a == "--threads") {
    const char* v = value();
    if (v && !ParseNumber(v, 1, 64, &n)) *problem = "--threads takes 1 to 64";
    pack->threads = static_cast<unsigned>(n);
  } else if (a == "--method") {
    const char* v = value();
    if (v && std::strcmp(v, "lzma") == 0)
      pack->method = qv::PackMethod::kLzma;
    else if (v && std::strcmp(v, "jc") == 0)
      pack->method = qv::PackMethod::kJc;
    else if (v)
      *problem = "--method takes lzma or jc";
  } else if (a == "--solid") {
    const char* v = value();
    if (v && std::strcmp(v, "on") == 0)
      pack->solid = true;
    else if (v && std::strcmp(v, "off") == 0)
      pack->solid = false;
    else if (v)
      *problem = "--solid takes on or off";
  } else if (a == "--solid-limit") {
    const char* v = value();
    if (v && !ParseNumber(v, 1, 2047, &n)) *problem = "--solid-limit takes 1 to 2047 (MiB)";
    pack->solidLimit = uint64_t(n) << 20;
  } else if (a == "--progress") {
    pack->progress = true;
  } else if (a == "--no-progress") {
    pack->progress = false;
  } else {
    return false;
  }
  return true;
}

PackSettings DefaultPack() {
  PackSettings pack;
  pack.threads = std::max(1u, std::thread::hardware_concurrency());
  pack.progress = ErrorStreamIsTerminal();
  return pack;
}

int Build(const std::vector<std::string>& args) {
  BuildRequest request;
  request.pack = DefaultPack();
  std::string problem;
  for (size_t i = 0; i < args.size() && problem.empty(); ++i) {
    const std::string& a = args[i];
    if (PackOption(args, i, &request.pack, &problem)) continue;
    if (a == "--no-uninstaller") {
      request.noUninstaller = true;
      continue;
    }
    if (a == "--strict") {
      request.strict = true;
      continue;
    }
    if (a == "--set" && i + 1 < args.size()) {
      request.setValues.push_back(args[++i]);
      continue;
    }
    if (a == "--uninstaller" && i + 1 < args.size()) {
      request.uninstaller = fs::u8path(args[++i]);
      continue;
    }
    if (i + 1 >= args.size()) return Usage("unknown or incomplete option " + a);
    const std::string v = args[++i];
    if (a == "--setup") request.setupDir = fs::u8path(v);
    else if (a == "--program") request.programDir = fs::u8path(v);
    else if (a == "--stub") request.stub = fs::u8path(v);
    else if (a == "--out") request.out = fs::u8path(v);
    else if (a == "--damage") request.damage.push_back(v);
    else if (a == "--sign-command") request.signCommand = v;
    else if (a == "--test-entry" && v.find('=') != std::string::npos) {
      request.testEntries.emplace_back(v.substr(0, v.find('=')), fs::u8path(v.substr(v.find('=') + 1)));
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (!problem.empty()) return Usage(problem);
  if (request.setupDir.empty() || request.programDir.empty() || request.stub.empty() || request.out.empty()) {
    return Usage("build needs --setup, --program, --stub and --out");
  }
  if (!request.signCommand.empty() && !CheckSignCommand(request.signCommand).empty()) {
    return Usage(CheckSignCommand(request.signCommand));
  }
  return RunBuild(request);
}

int Pack(const std::vector<std::string>& args) {
  PackSettings pack = DefaultPack();
  fs::path folder, out;
  std::string problem;
  for (size_t i = 0; i < args.size() && problem.empty(); ++i) {
    if (PackOption(args, i, &pack, &problem)) continue;
    if (args[i] == "--out" && i + 1 < args.size()) out = fs::u8path(args[++i]);
    else if (folder.empty() && args[i].rfind("--", 0) != 0) folder = fs::u8path(args[i]);
    else return Usage("unknown option " + args[i]);
  }
  if (!problem.empty()) return Usage(problem);
  if (folder.empty() || out.empty()) return Usage("pack needs a folder and --out");
  return RunPack(folder, out, pack);
}

int Check(const std::vector<std::string>& args) {
  fs::path setup, program;
  bool strict = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--strict")
      strict = true;
    else if (args[i] == "--setup" && i + 1 < args.size())
      setup = fs::u8path(args[++i]);
    else if (args[i] == "--program" && i + 1 < args.size())
      program = fs::u8path(args[++i]);
    else
      return Usage("unknown or incomplete option " + args[i]);
  }
  if (setup.empty()) return Usage("check needs --setup");
  return RunCheck(setup, program, strict);
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage("");
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return Build(args);
  if (command == "pack") return Pack(args);
  if (command == "check") return Check(args);
  // Not in the usage: it keeps docs/setup-reference.md in step with the code.
  if (command == "reference" && !args.empty() && args.size() <= 2 && (args.size() == 1 || args[1] == "--check")) {
    return RunReference(fs::u8path(args[0]), args.size() == 2);
  }
  if (command == "list" && args.size() == 1) return RunList(fs::u8path(args[0]));
  if (command == "extract" && args.size() == 2) return RunExtract(fs::u8path(args[0]), fs::u8path(args[1]));
  if (command == "verify" && args.size() == 1) return RunVerify(fs::u8path(args[0]));
  if (command == "--help" || command == "-h" || command == "help") {
    std::printf("%s", kUsage);
    return kExitOk;
  }
  return Usage("unknown command or wrong arguments: " + command);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvbuild: %s\n", e.what());
    return kExitFailed;
  }
}
