// `qvbuild reference FILE [--check]`: makes the generated tables of the setup
// authors' reference anew from the code's tables; with --check it only
// compares, for the test that keeps the document in step with the code.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "setup_reference.h"
#include "source_tree.h"

namespace qv::build {

int RunReference(const std::filesystem::path& document, bool check) {
  std::ifstream in(document, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qvbuild: %s: cannot be read\n", Shown(document).c_str());
    return kExitFailed;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::string updated, error;
  if (!UpdateReferenceDocument(text, &updated, &error)) {
    std::fprintf(stderr, "qvbuild: %s: %s\n", Shown(document).c_str(), error.c_str());
    return kExitFailed;
  }
  if (updated == text) return kExitOk;
  if (check) {
    std::fprintf(stderr,
                 "qvbuild: %s: its generated tables differ from the code's tables (a key, task kind, macro or "
                 "text was added, removed or changed); run qvbuild reference %s\n",
                 Shown(document).c_str(), Shown(document).c_str());
    return kExitFailed;
  }
  std::ofstream out(document, std::ios::binary | std::ios::trunc);
  out << updated;
  if (!out.flush()) {
    std::fprintf(stderr, "qvbuild: %s: cannot be written\n", Shown(document).c_str());
    return kExitFailed;
  }
  std::printf("updated %s\n", Shown(document).c_str());
  return kExitOk;
}

}  // namespace qv::build
