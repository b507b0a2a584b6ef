/*
 * Checks the SHA-256 helper against fixed digests, then checks the winget manifest builder. The
 * builder must give a response for every installer exit code and derive the identifier and file
 * names from publisher and title. Its installer file must carry the values the installer writes,
 * and a product code may appear only when the installer registers an entry. Inputs the schema
 * would refuse must be reported through problem. The result holds (name, text) pairs, and FileText
 * reads them by index.
 */
#include "qvbuild/winget_manifest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/exit_codes.h"
#include "qvbuild/sha256.h"

namespace qv {
namespace {

using build::MakeWingetManifest;
using build::WingetManifest;
using build::WingetManifestInput;

// The digest comes back as upper-case hex, as the expected strings show.
std::string Sha(const std::string& text) {
  build::Sha256 hash;
  hash.Add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return hash.HexDigest();
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  // The million-byte input goes through a single Add call spanning many blocks.
  EXPECT_EQ(Sha("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // Two blocks, and the length field crossing into the second.
  EXPECT_EQ(Sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
  EXPECT_EQ(Sha(std::string(1000000, 'a')), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
}

// Every exit code of the installer but 0 has its response, and nothing else.
TEST(WingetManifest, EveryExitCodeOfTheInstallerHasAResponse) {
  // Every nonzero code is listed here. Comparing sets catches both missing and extra codes, and
  // insert().second catches duplicates.
  const ExitCode all[] = {ExitCode::kDamagedPackage,  ExitCode::kFilesNotWritten,  ExitCode::kRunningInstanceCancelled,
                          ExitCode::kBeforeSetupVeto, ExitCode::kWizardCancelled,  ExitCode::kWizardUnavailable,
                          ExitCode::kFolderRefused,   ExitCode::kDowngradeRefused, ExitCode::kRestartNeeded};
  std::set<int> expected;
  for (const ExitCode code : all) expected.insert(ExitCodeValue(code));
  std::set<int> listed;
  for (const build::WingetReturnCode& code : build::InstallerReturnCodes()) {
    EXPECT_TRUE(listed.insert(code.code).second) << code.code;
    EXPECT_NE(std::string(code.response), "") << code.code;
  }
  EXPECT_EQ(listed, expected);
}

// The apostrophe in the author tests YAML single-quote doubling, as in 'Ann''s Tools', and its
// removal from the identifier, as in AnnsTools.MyApp.
WingetManifestInput Input() {
  WingetManifestInput input;
  input.config.titel = "My App";
  input.config.version = "2.1";
  input.config.author = "Ann's Tools";
  input.config.guid = "{G}";
  input.installerUrl = "https://example.org/setup.exe";
  input.sha256 = std::string(64, 'A');
  return input;
}

// A missing index gives an empty text, so a later find fails the test instead of reading past the
// end.
std::string FileText(const WingetManifest& manifest, size_t index) {
  return index < manifest.files.size() ? manifest.files[index].second : std::string();
}

TEST(WingetManifest, FilesNamesAndTheValuesThatTheInstallerWrites) {
  const WingetManifest manifest = MakeWingetManifest(Input());
  ASSERT_EQ(manifest.problem, "");
  EXPECT_EQ(manifest.identifier, "AnnsTools.MyApp");
  ASSERT_EQ(manifest.files.size(), 3u);
  EXPECT_EQ(manifest.files[0].first, "AnnsTools.MyApp.yaml");
  EXPECT_EQ(manifest.files[1].first, "AnnsTools.MyApp.locale.en-US.yaml");
  EXPECT_EQ(manifest.files[2].first, "AnnsTools.MyApp.installer.yaml");
  const std::string installer = FileText(manifest, 2);
  // The DisplayName has two spaces between the title and the version.
  for (const char* line :
       {"PackageVersion: '2.1'\n", "ProductCode: '{G}'\n", "  - DisplayName: 'My App  2.1'\n",
        "    Publisher: 'Ann''s Tools'\n", "  - Architecture: x86\n", "  InstallLocation: '\"/DIR=<INSTALLPATH>\"'\n",
        "    ReturnResponse: rebootRequiredToFinish\n"}) {
    EXPECT_NE(installer.find(line), std::string::npos) << line << installer;
  }
  EXPECT_NE(FileText(manifest, 1).find("Publisher: 'Ann''s Tools'\n"), std::string::npos);
}

// The product code is the GUID, else the link name, else the title. An empty link name or
// NoUninstall gives no entry at all.
TEST(WingetManifest, TheEntryOnlyWhenTheInstallerRegistersOne) {
  struct Case {
    const char* what;
    const char* guid;
    const char* progLink;  // nullptr: the key is missing
    uint8_t noUninstall;
    const char* productCode;  // empty: none
  } cases[] = {
      {"GUID", "{G}", nullptr, 0, "{G}"},
      {"no GUID: the link name", "", "Link", 0, "Link"},
      {"no GUID, no link name key: the title", "", nullptr, 0, "My App"},
      {"empty link name: no entry", "{G}", "", 0, ""},
      {"Task.NoUninstall", "{G}", nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    WingetManifestInput input = Input();
    input.config.guid = c.guid;
    if (c.progLink != nullptr) input.config.progLink = std::string(c.progLink);
    input.config.noUninstall = c.noUninstall;
    const std::string installer = FileText(MakeWingetManifest(input), 2);
    const std::string productCode = std::string("ProductCode: '") + c.productCode + "'\n";
    // When no code is expected, the search string is "ProductCode: ''", and both it and
    // AppsAndFeaturesEntries must be absent.
    EXPECT_EQ(installer.find(productCode) != std::string::npos, c.productCode[0] != '\0') << c.what;
    EXPECT_EQ(installer.find("AppsAndFeaturesEntries") != std::string::npos, c.productCode[0] != '\0') << c.what;
  }
}

TEST(WingetManifest, RefusesWhatTheSchemaWouldRefuse) {
  WingetManifestInput input = Input();
  input.config.version.clear();
  EXPECT_NE(MakeWingetManifest(input).problem, "");
  input = Input();
  input.config.author = "A";
  EXPECT_NE(MakeWingetManifest(input).problem, "");
  input = Input();
  input.config.publisher = "Demo Ltd";  // Info.Publisher wins over the author
  EXPECT_EQ(MakeWingetManifest(input).identifier, "DemoLtd.MyApp");
  input = Input();
  input.installerUrl = "ftp://example.org/x.exe";
  EXPECT_NE(MakeWingetManifest(input).problem, "");
  input = Input();
  // These two single bytes leave nothing for the identifier's name part, but the explicit
  // identifier set next is accepted.
  input.config.titel = "\xE4\xF6";  // nothing left for the identifier's second part
  EXPECT_NE(MakeWingetManifest(input).problem, "");
  input.identifier = "Ann.Tool";
  EXPECT_EQ(MakeWingetManifest(input).problem, "");
  // The title's own characters reach the manifest as UTF-8.
  EXPECT_NE(FileText(MakeWingetManifest(input), 1).find("PackageName: '\xC3\xA4\xC3\xB6'"), std::string::npos);
}

}  // namespace
}  // namespace qv
