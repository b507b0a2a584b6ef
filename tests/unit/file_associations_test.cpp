/*
 * Checks AssociationWrites, which turns an extension, a description, a program path and an icon
 * into an ordered list of registry string writes for two layouts. It also checks the helpers
 * ProgramFileName and OpenCommand. Whole lists are compared with EXPECT_EQ, so the order of the
 * writes matters as much as their content.
 */
#include "actions/file_associations.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The roots are written as raw numbers because RegistryStringWrite carries its root as a number,
// which PrintTo prints in hex.
constexpr uint32_t kHKCR = 0x80000000u, kHKCU = 0x80000001u, kHKLM = 0x80000002u;

}  // namespace
// Defined in qv, outside the unnamed namespace, so Google Test finds it by argument-dependent
// lookup and prints a failing write as root, key, value name and data.
void PrintTo(const RegistryStringWrite& w, std::ostream* os) {
  *os << std::hex << w.root << std::dec << " [" << w.keyPath << "] " << w.valueName << " = " << w.data;
}
namespace {

const char* kProgram = "C:\\Program Files\\App\\App.exe";
const char* kCommand = "\"C:\\Program Files\\App\\App.exe\" \"%1\"";

// Six writes: the program's command under its own application key, then the extension pointing at
// "txt_auto_file", that class's description, icon and open command, and finally a current-user
// value naming the program's file. The icon is used as given, even though it names a path other
// than kProgram.
TEST(FileAssociations, ApplicationLayoutInOrder) {
  const std::vector<RegistryStringWrite> expected = {
      {kHKCR, "Applications\\App.exe\\shell\\open\\command", "", kCommand},
      {kHKCR, ".txt", "", "txt_auto_file"},
      {kHKCR, "txt_auto_file", "", "Text document"},
      {kHKCR, "txt_auto_file\\DefaultIcon", "", "C:\\App\\App.exe,0"},
      {kHKCR, "txt_auto_file\\shell\\open\\command", "", kCommand},
      {kHKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt", "Application", "App.exe"},
  };
  EXPECT_EQ(AssociationWrites(AssociationLayout::Application, "txt", "Text document", kProgram, "C:\\App\\App.exe,0"),
            expected);
}

// Four writes under Software\Classes of the local machine; the class takes the program's file name
// instead of an "_auto_file" name, and no application key or current-user value is written.
TEST(FileAssociations, MachineClassLayoutInOrder) {
  const std::vector<RegistryStringWrite> expected = {
      {kHKLM, "Software\\Classes\\.txt", "", "App.exe"},
      {kHKLM, "Software\\Classes\\App.exe", "", "Text document"},
      {kHKLM, "Software\\Classes\\App.exe\\DefaultIcon", "", "C:\\App\\App.exe,0"},
      {kHKLM, "Software\\Classes\\App.exe\\shell\\open\\command", "", kCommand},
  };
  EXPECT_EQ(AssociationWrites(AssociationLayout::MachineClass, "txt", "Text document", kProgram, "C:\\App\\App.exe,0"),
            expected);
}

TEST(FileAssociations, EmptyDescriptionAndIconInBothLayouts) {
  for (AssociationLayout layout : {AssociationLayout::Application, AssociationLayout::MachineClass}) {
    const auto writes = AssociationWrites(layout, "abc", "", kProgram, "");
    bool sawTypeName = false;
    for (const auto& w : writes) {
      // The type's class takes the program's own icon; the program's class
      // gets none that the task did not name.
      if (w.keyPath.find("DefaultIcon") != std::string::npos) {
        EXPECT_EQ(layout, AssociationLayout::Application) << w.keyPath;
        EXPECT_EQ(w.keyPath, "abc_auto_file\\DefaultIcon");
        EXPECT_EQ(w.data, std::string(kProgram) + ",0");
      }
      // An empty description falls back to the program's file name in both layouts.
      if (w.keyPath == "abc_auto_file" || w.keyPath == "Software\\Classes\\App.exe") {
        EXPECT_EQ(w.data, "App.exe");  // the type is named after the program's file name
        sawTypeName = true;
      }
    }
    EXPECT_TRUE(sawTypeName);
    // 6 and 3: the application layout keeps all its writes, and the machine layout loses only its
    // icon write.
    EXPECT_EQ(writes.size(), layout == AssociationLayout::Application ? 6u : 3u);
  }
}

// No leading dot is stripped, so callers must pass "txt"; ".txt" yields the key "..txt" and the
// class ".txt_auto_file".
TEST(FileAssociations, ExtensionIsUsedUnchanged) {
  const auto app = AssociationWrites(AssociationLayout::Application, ".txt", "", kProgram, "");
  EXPECT_EQ(app[1].keyPath, "..txt");
  EXPECT_EQ(app[1].data, ".txt_auto_file");
  const auto machine = AssociationWrites(AssociationLayout::MachineClass, ".txt", "", kProgram, "");
  EXPECT_EQ(machine[0].keyPath, "Software\\Classes\\..txt");
}

// The first write depends only on the program, so associating a second extension writes the same
// application command again.
TEST(FileAssociations, SecondExtensionRewritesTheSameApplicationCommand) {
  const auto a = AssociationWrites(AssociationLayout::Application, "txt", "", kProgram, "");
  const auto b = AssociationWrites(AssociationLayout::Application, "log", "", kProgram, "");
  EXPECT_EQ(a[0], b[0]);
}

// ProgramFileName keeps the text after the last separator of either kind, or the whole text when
// it has none. OpenCommand quotes the path and appends a quoted "%1".
TEST(FileAssociations, ProgramNameAndCommand) {
  EXPECT_EQ(ProgramFileName(kProgram), "App.exe");
  EXPECT_EQ(ProgramFileName("App.exe"), "App.exe");
  EXPECT_EQ(ProgramFileName("C:/x/y.exe"), "y.exe");
  EXPECT_EQ(OpenCommand("C:\\A B\\c.exe"), "\"C:\\A B\\c.exe\" \"%1\"");
}

}  // namespace
}  // namespace qv
