// qvbuild: makes Install.exe from a setup folder and a program folder, and
// lists, extracts and verifies installers and packages.
//
// Each command is a row of kCommands: its name, a one-line summary and a
// function that describes its options in a table (command_line.h), parses
// them and runs. A new command is a new row; a new option a new table row.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check_command.h"
#include "command_line.h"
#include "commands.h"
#include "host_files.h"
#include "interrupt_cleanup.h"
#include "sign_step.h"

#ifndef QV_VERSION
#error "the build passes the version as QV_VERSION"
#endif

namespace {

using namespace qv::build;
namespace fs = std::filesystem;

// Options every command takes, whatever else it does.
struct CommonOptions {
  // Starts at normal; the --quiet and --verbose rows overwrite it, so whichever of the two is
  // handled last decides.
  Verbosity verbosity = Verbosity::kNormal;
};

// The lambdas hold a reference to `common`, so it must outlive the parse; each command function
// declares it as a local that lives through ParseCommand.
void AddCommonRows(CommonOptions& common, std::vector<OptionRow>* rows) {
  rows->push_back({"--quiet", nullptr, "errors only: no progress, no summary", [&common](const std::string&) {
                     common.verbosity = Verbosity::kQuiet;
                     return std::string();
                   }});
  rows->push_back({"--verbose", nullptr, "also say what is done and how", [&common](const std::string&) {
                     common.verbosity = Verbosity::kVerbose;
                     return std::string();
                   }});
}

// An option row that stores a path.
OptionRow PathRow(const char* name, const char* value, const char* help, fs::path* target) {
  // The argument is read as UTF-8 through u8path and converted to the native path form; a repeated
  // option overwrites the earlier path.
  return {name, value, help, [target](const std::string& v) {
            *target = fs::u8path(v);
            return std::string();
          }};
}

// An option row for a whole number within [low, high].
template <typename T>
OptionRow NumberRow(const char* name, const char* value, const char* help, long low, long high, T* target) {
  // Captures by value, so the row keeps name, bounds and target after NumberRow returns; `name`
  // must outlive the row, as the string literals passed here do.
  return {name, value, help, [=](const std::string& v) {
            long n = 0;
            // When ParseWholeNumber refuses the text, the target keeps its earlier value and the
            // message names the bounds, e.g. "--level takes 1 to 9" for --level 0.
            if (!ParseWholeNumber(v, low, high, &n)) {
              return std::string(name) + " takes " + std::to_string(low) + " to " + std::to_string(high);
            }
            *target = static_cast<T>(n);
            // An empty string is a row's answer for an accepted value; any other text is its
            // complaint.
            return std::string();
          }};
}

// Packing options shared by build and pack. `progress` stays unset unless
// --progress or --no-progress is given.
void AddPackRows(PackSettings& pack, std::optional<bool>& progress, std::vector<OptionRow>* rows) {
  rows->push_back({"--method", "lzma|jc",
                   "lzma (the default): LZMA blocks, a branch filter for program code; "
                   "jc: the older blocks that every installer reads",
                   [&pack](const std::string& v) {
                     // Every return is a std::string, not a bare literal, so the lambda's deduced
                     // return type is the same on each path; any value but the two names is
                     // refused.
                     if (v == "lzma")
                       pack.method = qv::PackMethod::kLzma;
                     else if (v == "jc")
                       pack.method = qv::PackMethod::kJc;
                     else
                       return std::string("--method takes lzma or jc");
                     return std::string();
                   }});
  rows->push_back({"--solid", "on|off", "on (the default with lzma): similar files share one stream",
                   [&pack](const std::string& v) {
                     if (v == "on")
                       pack.solid = true;
                     else if (v == "off")
                       pack.solid = false;
                     else
                       return std::string("--solid takes on or off");
                     return std::string();
                   }});
  rows->push_back({"--solid-limit", "MIB", "files of at most MIB MiB share one stream (default 512)",
                   [&pack](const std::string& v) {
                     long n = 0;
                     // The upper bound 2047 keeps the byte count below 2^31: 2047 << 20 =
                     // 2146435072.
                     if (!ParseWholeNumber(v, 1, 2047, &n)) return std::string("--solid-limit takes 1 to 2047 (MiB)");
                     // MiB to bytes, done in uint64_t: 512 becomes 512 << 20 = 536870912.
                     pack.solidLimit = uint64_t(n) << 20;
                     return std::string();
                   }});
  rows->push_back(
      NumberRow("--level", "1-9", "1 fastest, 9 smallest (default 8 for lzma, 6 for jc)", 1, 9, &pack.level));
  // The cap of 64 applies only to a value given here; DefaultPack's core count has no such cap.
  rows->push_back(NumberRow("--threads", "N", "packing threads (default: every core)", 1, 64, &pack.threads));
  // --progress and --no-progress both set the optional, so a later one overrides an earlier one,
  // and either overrides FinishPack's guess.
  rows->push_back({"--progress", nullptr, "show progress even when the error stream is no terminal",
                   [&progress](const std::string&) {
                     progress = true;
                     return std::string();
                   }});
  rows->push_back({"--no-progress", nullptr, "show no progress", [&progress](const std::string&) {
                     progress = false;
                     return std::string();
                   }});
}

// The pack settings once the command line is read.
void FinishPack(const CommonOptions& common, const std::optional<bool>& progress, PackSettings* pack) {
  pack->verbosity = common.verbosity;
  // An explicit choice wins; otherwise progress shows only when not quiet and the error stream is
  // a terminal, so --quiet --progress still shows it and a redirected build shows none.
  pack->progress = progress.value_or(common.verbosity != Verbosity::kQuiet && ErrorStreamIsTerminal());
}

PackSettings DefaultPack() {
  PackSettings pack;
  // hardware_concurrency may return 0 when the count is unknown; max with 1u keeps at least one
  // thread.
  pack.threads = std::max(1u, std::thread::hardware_concurrency());
  return pack;
}

// Fills a BuildRequest from the options, insists on the four required paths, then settles the pack
// settings and returns RunBuild's exit code unchanged.
int Build(const std::vector<std::string>& args) {
  BuildRequest request;
  // Defaults go in before the rows are added, so any packing option on the command line overwrites
  // them rather than being overwritten.
  request.pack = DefaultPack();
  CommonOptions common;
  std::optional<bool> progress;
  CommandSyntax syntax{"build",
                       "",
                       "Packs the program folder (with a first uninstall.dat) as setup.pck among the files of the\n"
                       "setup folder, or as FILE.pkj beside the output when Settings.Split is set in setup.ini, and\n"
                       "appends the setup package to a copy of the installer program. The output must not be, nor lie\n"
                       "in, any input, and its folder must exist.",
                       {}};
  // A reference into syntax.options: rows pushed through it become the command's option table.
  std::vector<OptionRow>& rows = syntax.options;
  rows.push_back(PathRow("--setup", "DIR", "the setup folder: setup.ini and the installer's files", &request.setupDir));
  rows.push_back(PathRow("--program", "DIR", "the program folder: what is installed", &request.programDir));
  rows.push_back(PathRow("--stub", "INSTALLER", "the installer program (Install.exe) to append to", &request.stub));
  rows.push_back(PathRow("--out", "FILE.exe", "the installer to write", &request.out));
  AddPackRows(request.pack, progress, &rows);
  rows.push_back(PathRow("--uninstaller", "FILE", "the uninstaller to pack (default: Uninstall.exe beside --stub)",
                         &request.uninstaller));
  rows.push_back({"--no-uninstaller", nullptr, "pack no uninstaller", [&request](const std::string&) {
                    request.noUninstaller = true;
                    return std::string();
                  }});
  rows.push_back({"--sign-command", "\"CMD {in} {out}\"",
                  "signs the finished installer ({in}: it, {out}: the signed one; without {out} in place) and "
                  "checks that the result is signed and still verifies",
                  [&request](const std::string& v) {
                    request.signCommand = v;
                    // The row answers with whatever CheckSignCommand returns, as the other rows
                    // answer with an empty string when they accept.
                    return CheckSignCommand(v);
                  }});
  rows.push_back({"--test-entry", "NAME=FILE", "for tests only: a program entry whose name is not checked",
                  [&request](const std::string& v) {
                    // Splits at the first '=', so the name holds no '=' while the file may:
                    // "a=b=c" gives name "a" and file "b=c"; an empty name or file is not refused
                    // here.
                    const size_t equals = v.find('=');
                    if (equals == std::string::npos) return std::string("--test-entry takes NAME=FILE");
                    request.testEntries.emplace_back(v.substr(0, equals), fs::u8path(v.substr(equals + 1)));
                    return std::string();
                  }});
  rows.push_back({"--set", "GROUP.KEY=VALUE",
                  "a setup.ini value for the packed copy only (repeatable), checked like the rest",
                  [&request](const std::string& v) {
                    // This row neither splits nor checks the text; each occurrence is appended in
                    // order.
                    request.setValues.push_back(v);
                    return std::string();
                  }});
  rows.push_back({"--strict", nullptr, "the setup folder's warnings refuse the build as its errors do",
                  [&request](const std::string&) {
                    request.strict = true;
                    return std::string();
                  }});
  AddCommonRows(common, &rows);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  // Help counts as success (kExitOk); any other outcome that is not kRun is a usage error.
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  // Checked only after a successful parse, so --help alone still succeeds; a missing path prints
  // the command's help after the message.
  if (request.setupDir.empty() || request.programDir.empty() || request.stub.empty() || request.out.empty()) {
    std::fprintf(stderr, "qvbuild build: needs --setup, --program, --stub and --out\n%s", CommandHelp(syntax).c_str());
    return kExitUsage;
  }
  // Runs after parsing, since --quiet and --progress may come in either order and FinishPack needs
  // both settled.
  FinishPack(common, progress, &request.pack);
  return RunBuild(request);
}

// Writes a stand-alone package of the single folder operand to the path given by --out.
int Pack(const std::vector<std::string>& args) {
  PackSettings pack = DefaultPack();
  CommonOptions common;
  std::optional<bool> progress;
  fs::path out;
  CommandSyntax syntax{"pack", "DIR", "Writes a stand-alone package (data start 0) of one folder.", {}, 1, 1};
  syntax.options.push_back(PathRow("--out", "FILE", "the package to write", &out));
  AddPackRows(pack, progress, &syntax.options);
  AddCommonRows(common, &syntax.options);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  if (out.empty()) {
    std::fprintf(stderr, "qvbuild pack: needs --out\n%s", CommandHelp(syntax).c_str());
    return kExitUsage;
  }
  FinishPack(common, progress, &pack);
  // The folder operand goes through u8path here, as --out already did in PathRow.
  return RunPack(fs::u8path(operands[0]), out, pack);
}

int List(const std::vector<std::string>& args) {
  bool human = false;
  CommonOptions common;
  CommandSyntax syntax{"list",
                       "FILE",
                       "One line per entry of an installer or package (and of the setup.pck inside it): kind, size,\n"
                       "stored size, method, group, creation and last-write FILETIME, name; tab-separated.",
                       {},
                       1,
                       1};
  syntax.options.push_back({"--human", nullptr, "readable sizes and last-write times (UTC) in aligned columns",
                            [&human](const std::string&) {
                              human = true;
                              return std::string();
                            }});
  AddCommonRows(common, &syntax.options);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  return RunList(fs::u8path(operands[0]), human);
}

// Two operands, FILE then DIR; --program switches from the file's own entries to the program
// files.
int Extract(const std::vector<std::string>& args) {
  bool programFiles = false;
  CommonOptions common;
  CommandSyntax syntax{"extract", "FILE DIR", "Writes the entries into DIR with the installer's own extraction code.",
                       {},        2,          2};
  syntax.options.push_back({"--program", nullptr,
                            "the program files instead: the package in setup.pck, or the .pkj beside the installer",
                            [&programFiles](const std::string&) {
                              programFiles = true;
                              return std::string();
                            }});
  AddCommonRows(common, &syntax.options);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  return RunExtract(fs::u8path(operands[0]), fs::u8path(operands[1]), programFiles, common.verbosity);
}

int Verify(const std::vector<std::string>& args) {
  CommonOptions common;
  CommandSyntax syntax{"verify",
                       "FILE",
                       "Says what the file is, checks every checksum, offset and name (and the .pkj), and says\n"
                       "whether the installer is signed.",
                       {},
                       1,
                       1};
  AddCommonRows(common, &syntax.options);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  return RunVerify(fs::u8path(operands[0]), common.verbosity);
}

int Check(const std::vector<std::string>& args) {
  fs::path setup, program;
  bool strict = false;
  CommonOptions common;
  CommandSyntax syntax{"check",
                       "",
                       "Checks setup.ini and the language files as the installer reads them: errors\n"
                       "(FILE:LINE: error: ...) refuse a build, warnings are printed.",
                       {}};
  syntax.options.push_back(PathRow("--setup", "DIR", "the setup folder", &setup));
  syntax.options.push_back(
      PathRow("--program", "DIR", "the program folder, for the files setup.ini names in it", &program));
  syntax.options.push_back({"--strict", nullptr, "warnings count as errors", [&strict](const std::string&) {
                              strict = true;
                              return std::string();
                            }});
  AddCommonRows(common, &syntax.options);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  // Only --setup is required; an empty `program` is passed on as it is.
  if (setup.empty()) {
    std::fprintf(stderr, "qvbuild check: needs --setup\n%s", CommandHelp(syntax).c_str());
    return kExitUsage;
  }
  return RunCheck(setup, program, strict);
}

// --winget must be given even though it is the only kind, and every required option is checked
// together after parsing.
int Manifest(const std::vector<std::string>& args) {
  ManifestRequest request;
  bool winget = false;
  CommonOptions common;
  CommandSyntax syntax{"manifest",
                       "",
                       "Writes a package manager's manifest for a built installer into the folder --out: with\n"
                       "--winget the three files of a winget manifest (version, locale, installer), schema 1.10.0.",
                       {}};
  syntax.options.push_back(
      {"--winget", nullptr, "a winget manifest (the only kind so far)", [&winget](const std::string&) {
         winget = true;
         return std::string();
       }});
  syntax.options.push_back(PathRow("--installer", "FILE", "the installer that qvbuild build made", &request.installer));
  syntax.options.push_back(PathRow("--setup", "DIR", "the setup folder it was built from", &request.setupDir));
  syntax.options.push_back(PathRow("--out", "DIR", "the folder for the three files (it must exist)", &request.out));
  syntax.options.push_back({"--url", "URL", "where the package manager downloads the installer (http or https)",
                            [&request](const std::string& v) {
                              request.url = v;
                              return std::string();
                            }});
  syntax.options.push_back(
      {"--identifier", "ID", "the package identifier (default: Publisher.Title)", [&request](const std::string& v) {
         request.identifier = v;
         return std::string();
       }});
  syntax.options.push_back({"--license", "TEXT", "the licence named in the manifest (default: Proprietary)",
                            [&request](const std::string& v) {
                              request.license = v;
                              return std::string();
                            }});
  AddCommonRows(common, &syntax.options);
  std::vector<std::string> operands;
  const ParseOutcome outcome = ParseCommand(syntax, args, &operands);
  if (outcome != ParseOutcome::kRun) return outcome == ParseOutcome::kHelpShown ? kExitOk : kExitUsage;
  // One check covers all five requirements, so the message lists them all whatever is missing;
  // identifier and license may stay empty.
  if (!winget || request.installer.empty() || request.setupDir.empty() || request.out.empty() || request.url.empty()) {
    std::fprintf(stderr, "qvbuild manifest: needs --winget, --installer, --setup, --out and --url\n%s",
                 CommandHelp(syntax).c_str());
    return kExitUsage;
  }
  // Only verbosity is copied from the common options; a manifest takes no pack settings.
  request.verbosity = common.verbosity;
  return RunManifest(request);
}

// One row per command: the name matched against argv[1], the line PrintOverview shows, and the
// function that parses the rest.
struct Command {
  const char* name;
  const char* summary;
  int (*run)(const std::vector<std::string>& args);
};

// The order here is the order of the overview's list; names must be unique, since Run takes the
// first match.
const Command kCommands[] = {
    {"build", "makes Install.exe from a setup folder and a program folder", Build},
    {"check", "checks a setup folder's setup.ini and language files", Check},
    {"pack", "writes a stand-alone package of one folder", Pack},
    {"list", "lists the entries of an installer or package", List},
    {"extract", "writes the entries (or, with --program, the program files) into a folder", Extract},
    {"verify", "says what a file is and checks every checksum, offset and name", Verify},
    {"manifest", "writes a winget manifest for a built installer", Manifest},
};

void PrintOverview(FILE* stream) {
  std::fprintf(stream, "usage: qvbuild COMMAND [options]   (qvbuild COMMAND --help for its options)\ncommands:\n");
  // %-9s pads each name to nine columns; the longest, "manifest", has eight, so at least two
  // spaces precede every summary.
  for (const Command& command : kCommands) std::fprintf(stream, "  %-9s %s\n", command.name, command.summary);
  std::fprintf(stream,
               "Options: --name value or --name=value. Every command takes --quiet, --verbose and --help;\n"
               "qvbuild --version prints the version.\n"
               "Exit codes: 0 success, 1 refused or damaged, 2 a command line that cannot be understood.\n");
}

// Dispatches on argv[1]: the hidden reference command, then the table, then help and version;
// anything else is a usage error with the overview on stderr.
int Run(int argc, char** argv) {
  // No command: the overview goes to stderr as an error, unlike asked-for help, which goes to
  // stdout.
  if (argc < 2) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  // Everything after the command name; a command's parser never sees the program name or the
  // command itself.
  const std::vector<std::string> args(argv + 2, argv + argc);
  // Not among the commands shown: it keeps docs/setup-reference.md in step
  // with the code's tables.
  if (command == "reference" && !args.empty() && args.size() <= 2 && (args.size() == 1 || args[1] == "--check")) {
    // Accepted shapes are `reference PATH` and `reference PATH --check`, the second setting the
    // check flag; any other shape falls through and ends as an unknown command.
    return RunReference(fs::u8path(args[0]), args.size() == 2);
  }
  // The table is searched before help and version, so those spellings work only because no row
  // carries them.
  for (const Command& row : kCommands) {
    if (command == row.name) return row.run(args);
  }
  if (command == "--help" || command == "-h" || command == "help") {
    PrintOverview(stdout);
    return kExitOk;
  }
  if (command == "--version") {
    std::printf("qvbuild %s\n", QV_VERSION);
    return kExitOk;
  }
  // The unknown name is quoted back, then the overview, with kExitUsage as for any command line
  // that cannot be understood.
  std::fprintf(stderr, "qvbuild: unknown command \"%s\"\n", command.c_str());
  PrintOverview(stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Installed before any command runs, so every partial file registered later is covered.
  InstallInterruptCleanup();
  // An exception derived from std::exception that escapes a command becomes a one-line message and
  // kExitFailed; other thrown types are not caught here.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvbuild: %s\n", e.what());
    return kExitFailed;
  }
}
