#pragma once
// A wizard built on the scripted stand-in for the window services, with a
// host that records what the page flow asked of the machine.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/page_flow.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/wizard_window.h"
#include "ui_fake_window_services.h"

namespace qv::test {

struct NoColours : ControlColours {
  void RegisterControlColours(int, Colour, Colour) override {}
};

class RecordingWizardHost : public WizardHost {
 public:
  explicit RecordingWizardHost(FakeWindowServices& ui) : ui_(&ui) {}

  std::vector<std::string> calls;           // in order, with arguments after ":"
  std::set<std::string> files;              // paths that exist
  std::map<std::string, std::string> documents;  // path -> the text a pane shows
  std::function<void()> applySettings;      // what ApplySettings does to the record
  std::string userPrograms = "C:\\Users\\ann\\Start Menu\\Programs\\";
  std::vector<std::string> browserAnswers;  // BrowseStartMenuFolder, in order; "" when used up

  void InstallWindowCallback() override { calls.push_back("callback"); }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  void LoadDocument(int pane, const std::string& path) override {
    calls.push_back("document:" + std::to_string(pane) + ":" + path);
    ui_->SetControlText(pane, documents[path]);
  }
  void ApplySettings() override {
    calls.push_back("settings");
    if (applySettings) applySettings();
  }
  std::string UserProgramsFolder() override { return userPrograms; }
  void DrawSeparatorLine() override { calls.push_back("separator"); }
  void StartWhileSetupProgram() override { calls.push_back("start-while"); }
  void StopWhileSetupProgram() override { calls.push_back("stop-while"); }
  void StopWhileSetupProgramAtClose() override { calls.push_back("stop-while-at-close"); }
  void RemoveSetupFolder() override { calls.push_back("remove-setup-folder"); }
  void OpenHomepage(const std::string& link) override { calls.push_back("homepage:" + link); }
  std::string BrowseStartMenuFolder() override {
    calls.push_back("browse");
    if (browserAnswers.empty()) return std::string();
    std::string answer = browserAnswers.front();
    browserAnswers.erase(browserAnswers.begin());
    return answer;
  }
  void Install(const std::string& startMenuBase) override { calls.push_back("install:" + startMenuBase); }
  bool installCancelled = false;  // the Install command was cancelled during the copy and put back
  bool InstallCancelled() const override { return installCancelled; }

 private:
  FakeWindowServices* ui_;
};

}  // namespace qv::test
