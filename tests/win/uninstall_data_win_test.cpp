// The uninstall registry entry and uninstall.dat on Windows paths, under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "actions/uninstall_data.h"
#include "actions_test_support.h"
#include "platform/ini_file.h"
#include "process_test_support.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

// Both the value reader and the fixture's cleanup build their keys under HKEY_LOCAL_MACHINE from
// this prefix.
const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The raw bytes of a value: its type and size as stored.
struct StoredValue {
  DWORD type = 0;
  std::string bytes;
};
// Reads a value's type and raw bytes as stored, so a string's terminating zero stays visible; if
// the key or the value cannot be read, type stays 0 and bytes stays empty.
StoredValue ReadStoredValue(const std::string& key, const char* name) {
  StoredValue value;
  UniqueRegKey opened;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, opened.Put()) != ERROR_SUCCESS) return value;
  char data[1024];
  // On success the query replaces size with the number of bytes stored; a value longer than 1024
  // bytes makes the query fail, so it reads as absent.
  DWORD size = sizeof data;
  if (RegQueryValueExA(opened.Get(), name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) ==
      ERROR_SUCCESS) {
    value.bytes.assign(data, size);
  }
  return value;
}

class RegisterUninstallTest : public ::testing::Test {
 protected:
  // Deletes both keys a test may create, the GUID-named one and the one named after the entry;
  // deleting a key that does not exist simply fails.
  ~RegisterUninstallTest() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallRoot) + "{QV-TEST-GUID}").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallRoot) + "QV Test Entry").c_str());
  }
  // The tests below show where the fields land: the URL fills both URLInfoAbout and HelpLink, the
  // empty fields give an empty Publisher and Contact, and 2049 becomes EstimatedSize.
  UninstallEntry entry{"QV Test Entry",
                       "My App  1.2",
                       "",
                       "http://example.org",
                       "",
                       "C:\\Apps\\MyApp.exe",
                       "\"C:\\Apps\\uninstall.exe\"",
                       "1.2",
                       "C:\\Apps\\",
                       "\"C:\\Apps\\uninstall.exe\" /UNATTENDED",
                       2049};
};

TEST_F(RegisterUninstallTest, StringValuesWithTheirTerminatingZeroAndNumbers) {
  ASSERT_TRUE(RegisterUninstall("{QV-TEST-GUID}", entry));
  const std::string key = std::string(kUninstallRoot) + "{QV-TEST-GUID}";
  const std::pair<const char*, std::string> expected[] = {
      {"DisplayName", "My App  1.2"},
      {"DisplayIcon", "C:\\Apps\\MyApp.exe"},
      {"Publisher", ""},
      {"URLInfoAbout", "http://example.org"},
      {"HelpLink", "http://example.org"},
      {"Contact", ""},
      {"UninstallString", "\"C:\\Apps\\uninstall.exe\""},
      {"DisplayVersion", "1.2"},
      {"InstallLocation", "C:\\Apps\\"},
      {"QuietUninstallString", "\"C:\\Apps\\uninstall.exe\" /UNATTENDED"}};
  for (const auto& [name, text] : expected) {
    const StoredValue value = ReadStoredValue(key, name);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << name;
    // REG_SZ data includes its terminating zero, so "1.2" is stored as four bytes.
    EXPECT_EQ(value.bytes, text + std::string(1, '\0')) << name;
  }
  // The numbers that package managers read as numbers.
  const std::pair<const char*, DWORD> numbers[] = {{"EstimatedSize", 2049}, {"NoModify", 1}, {"NoRepair", 1}};
  for (const auto& [name, number] : numbers) {
    const StoredValue value = ReadStoredValue(key, name);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD)) << name;
    // A REG_DWORD holds four bytes in the machine's order, compared with the bytes of the expected
    // number.
    EXPECT_EQ(value.bytes, std::string(reinterpret_cast<const char*>(&number), sizeof number)) << name;
  }
  // With a GUID given, the entry name must not name a key of its own.
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "QV Test Entry"));
}

TEST_F(RegisterUninstallTest, WithoutGuidTheEntryNameNamesTheKey) {
  // An empty GUID makes the entry name the key's name.
  ASSERT_TRUE(RegisterUninstall("", entry));
  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "QV Test Entry", "DisplayName"),
            "My App  1.2");
}

TEST(WriteUninstallDataWin, ExtendsTheFileInTheInstallationFolder) {
  test::ScratchFolder install;
  // The file already holds a [Files] section, which WriteUninstallData must extend rather than
  // overwrite.
  ASSERT_TRUE(test::WriteAll(install.Path() + "uninstall.dat", "[Files]\r\nFile1 = MyApp.exe\r\n"));
  RunRecord record;
  record.installFolder = install.Path();
  record.config.progExe = "MyApp.exe";
  record.programLinkName = "My App";
  record.uninstallRecords = {"0|C:\\Users\\ann\\Desktop\\Tool.lnk"};
  PreferenceFile ini;
  TextTable texts;
  WriteUninstallData(ini, record, texts);

  const std::string text = test::ReadAll(install.Path() + "uninstall.dat");
  // rfind from position 0 tests for a prefix: the old text unchanged, then [Settings] with
  // ProgDir, all with CRLF line ends.
  EXPECT_EQ(text.rfind("[Files]\r\nFile1 = MyApp.exe\r\n[Settings]\r\nProgDir = " + install.Path() + "\r\n", 0), 0u)
      << text;
  // Each uninstall record is written unchanged as a numbered Task line, and Number gives their
  // count.
  EXPECT_NE(text.find("[UserTask]\r\nNumber = 1\r\nTask1 = 0|C:\\Users\\ann\\Desktop\\Tool.lnk\r\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace qv
