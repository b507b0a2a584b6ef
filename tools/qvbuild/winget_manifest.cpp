/*
 * Writes the three YAML files of a package-manager manifest (version, default locale and
 * installer) from the setup configuration and the builder's inputs. MakeWingetManifest first
 * requires a version, a publisher of two characters or more, an http or https address, and an
 * identifier with text on both sides of its first dot. On the first failure it returns with only
 * `problem` set. The three files share one header form, the identifier and version lines, and a
 * footer. Text from setup.ini passes through Quoted, which converts it from Windows-1252 to UTF-8.
 */
#include "qvbuild/winget_manifest.h"

#include "package/extraction_rules.h"

namespace qv::build {

namespace {

constexpr char kManifestVersion[] = "1.10.0";

// A YAML scalar in single quotes: the text as UTF-8, a quote doubled.
std::string Quoted(const std::string& windows1252) {
  std::string out = "'";
  for (const char c : Windows1252ToUtf8(windows1252)) {
    out += c;
    // Example: O'Brien becomes 'O''Brien'.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool IsIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

std::string IdentifierPart(const std::string& text) {
  std::string part;
  for (const char c : text) {
    // Letters, digits and hyphens are kept, at most 32 of them, and everything else is dropped, so
    // "Acme Tools, Inc." gives "AcmeToolsInc".
    if (IsIdentifierCharacter(c) && part.size() < 32) part += c;
  }
  return part;
}

// What the silent installation names its uninstall entry (the key below
// ...\Uninstall\), or empty when it registers none.
std::string UninstallEntryName(const SetupConfig& config) {
  if (config.noUninstall != 0) return std::string();
  // An empty link name yields no entry even when a guid is set; otherwise the guid, when present,
  // names the entry instead of the link name.
  const std::string linkName = config.progLink.value_or(config.titel);
  if (linkName.empty()) return std::string();
  return config.guid.empty() ? linkName : config.guid;
}

std::string Header(const char* kind) {
  return std::string(
             "# Made by qvbuild manifest --winget.\n# yaml-language-server: $schema=https://aka.ms/winget-manifest.") +
         kind + "." + kManifestVersion + ".schema.json\n\n";
}

std::string Footer(const char* type) {
  return std::string("ManifestType: ") + type + "\nManifestVersion: " + kManifestVersion + "\n";
}

}  // namespace

// Built once on the first call and then shared by reference. Several codes map to the same
// response, such as contactSupport.
const std::vector<WingetReturnCode>& InstallerReturnCodes() {
  // Keep in step with the installer's exit codes (driver/exit_codes.h); a
  // unit test compares the two.
  static const std::vector<WingetReturnCode> codes = {
      {2, "contactSupport"},             // the package is damaged: a new download is needed
      {3, "fileInUse"},                  // some files could not be written
      {4, "packageInUseByApplication"},  // the program is running
      {5, "blockedByPolicy"},            // the before-setup program refused the installation
      {6, "cancelledByUser"},            // the wizard was cancelled
      {7, "contactSupport"},             // the wizard window could not be made
      {10, "invalidParameter"},          // the installation folder was refused
      {11, "downgrade"},                 // a newer version is installed (Settings.NoDowngrade)
      {3010, "rebootRequiredToFinish"},  // installed; Windows must restart
  };
  return codes;
}

std::string PublisherOf(const SetupConfig& config) {
  // Info.Publisher, or Info.Author when the publisher is empty.
  return config.publisher.empty() ? config.author : config.publisher;
}

std::string DefaultIdentifier(const SetupConfig& config) {
  // Example: publisher "Acme Tools" and title "Photo View" give "AcmeTools.PhotoView". Either part
  // may come out empty, which the dot check in MakeWingetManifest refuses.
  return IdentifierPart(PublisherOf(config)) + "." + IdentifierPart(config.titel);
}

WingetManifest MakeWingetManifest(const WingetManifestInput& input) {
  WingetManifest manifest;
  const SetupConfig& c = input.config;
  if (c.version.empty()) {
    manifest.problem = "setup.ini has no Info.Version: the manifest needs the package's version";
    return manifest;
  }
  const std::string publisher = PublisherOf(c);
  if (publisher.size() < 2) {
    manifest.problem = "setup.ini names no publisher (Info.Publisher or Info.Author, 2 characters at least)";
    return manifest;
  }
  // rfind starting at position 0 tests only for a prefix.
  if (input.installerUrl.rfind("http://", 0) != 0 && input.installerUrl.rfind("https://", 0) != 0) {
    manifest.problem = "the installer's address (--url) must begin with http:// or https://";
    return manifest;
  }
  manifest.identifier = input.identifier.empty() ? DefaultIdentifier(c) : input.identifier;
  const std::string id = manifest.identifier;
  const size_t dot = id.find('.');
  // The first dot needs text on both sides, so ".x", "x." and "x" are refused, and an empty
  // identifier has no dot at all.
  if (dot == 0 || dot == std::string::npos || dot + 1 == id.size()) {
    manifest.problem = "no identifier \"Publisher.Name\" can be made of \"" + id + "\": give --identifier";
    return manifest;
  }
  // Quoted once and reused in every file that names the version.
  const std::string version = Quoted(c.version);
  const std::string common = "PackageIdentifier: " + Quoted(id) + "\nPackageVersion: " + version + "\n";

  std::string versionFile = Header("version") + common + "DefaultLocale: " + input.locale + "\n" + Footer("version");

  std::string localeFile = Header("defaultLocale") + common + "PackageLocale: " + input.locale + "\n" +
                           "Publisher: " + Quoted(publisher) + "\nPackageName: " + Quoted(c.titel) +
                           "\nLicense: " + Quoted(input.license) + "\nShortDescription: " + Quoted(c.titel) + "\n";
  if (!c.web.empty()) localeFile += "PackageUrl: " + Quoted(c.web) + "\n";
  localeFile += Footer("defaultLocale");

  std::string installer = Header("installer") + common;
  installer += "InstallerType: exe\nScope: machine\n";
  installer += "InstallModes:\n  - interactive\n  - silent\n  - silentWithProgress\n";
  // The unattended switch shows nothing, so it serves both silent modes.
  installer += "InstallerSwitches:\n";
  installer += "  Silent: /UNATTENDED\n  SilentWithProgress: /UNATTENDED\n";
  // The inner double quotes keep a path with blanks in one argument; the outer single quotes make
  // YAML keep those double quotes as text.
  installer += "  Log: '\"/LOG=<LOGPATH>\"'\n  InstallLocation: '\"/DIR=<INSTALLPATH>\"'\n";
  installer += "ExpectedReturnCodes:\n";
  // One entry per code, in the order of InstallerReturnCodes.
  for (const WingetReturnCode& code : InstallerReturnCodes()) {
    installer +=
        "  - InstallerReturnCode: " + std::to_string(code.code) + "\n    ReturnResponse: " + code.response + "\n";
  }
  installer += "UpgradeBehavior: install\n";
  const std::string entry = UninstallEntryName(c);
  if (!entry.empty()) {
    installer += "ProductCode: " + Quoted(entry) + "\n";
    installer += "AppsAndFeaturesEntries:\n";
    // The display name is the title and the version with two blanks between them.
    installer += "  - DisplayName: " + Quoted(c.titel + "  " + c.version) + "\n";
    installer += "    Publisher: " + Quoted(publisher) + "\n";
    installer += "    DisplayVersion: " + version + "\n";
    installer += "    ProductCode: " + Quoted(entry) + "\n";
    installer += "    InstallerType: exe\n";
  }
  installer += "Installers:\n";
  // Any bit count other than 64 is written as x86.
  installer += std::string("  - Architecture: ") + (input.bits == 64 ? "x64" : "x86") + "\n";
  installer += "    InstallerUrl: " + Quoted(input.installerUrl) + "\n";
  // Left unquoted, as hexadecimal digits need no quoting.
  installer += "    InstallerSha256: " + input.sha256 + "\n";
  installer += Footer("installer");

  // The file names follow the identifier: for "Acme.View" and the locale en-US they are
  // Acme.View.yaml, Acme.View.locale.en-US.yaml and Acme.View.installer.yaml.
  manifest.files = {{id + ".yaml", versionFile},
                    {id + ".locale." + input.locale + ".yaml", localeFile},
                    {id + ".installer.yaml", installer}};
  return manifest;
}

}  // namespace qv::build
