// Test program: wizard_user.exe INSTALLER [ARGS...] -- STEP...
// Starts the installer and plays a user of its windows, by window and control
// number, from outside its process. Every step waits (up to 30 seconds) for
// what it needs, so the installer's own pace never makes a step fail:
//   window:N              numbered window N is shown
//   click:N               presses button, check box or option N once it can be used
//   link:N                clicks link label N
//   check:N:0|1           clicks check box N until it shows the state
//   type:N:TEXT           replaces the text of field N
//   focus:N               gives field N the keyboard focus (the field that
//                         had it loses it)
//   close:N               asks window N to close (Alt+F4)
//   text:N:TEXT           waits until control N shows TEXT
//   shown:N:0|1           waits until control N is (not) on screen
//   enabled:N:0|1         waits until control N is (not) enabled
//   checked:N:0|1         waits until check box or option N is (not) ticked
//   items:N:A|B|...       waits until list box N holds exactly these items
//   page:P                waits until the wizard shows page P (1 to 5): its
//                         panels and buttons, and no others
//   print:N               prints "N=TEXT" for control N
//   printitems:N          prints "N=A|B|..." for list box N
//   sleep:MS
// At the end it waits for the installer to end and prints "exit=CODE". Its own
// exit code is 0 when every step passed and the installer ended, else 1 (the
// installer is then ended, so that the test never leaves it running).
// The windows it looks at are those of the program it started and of the
// programs that one started: the uninstaller shows its window from the
// working copy it starts.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr DWORD kStepTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 120000;
constexpr char kNumberProperty[] = "QuorvelWindowNumber";
DWORD g_installer = 0;             // the installer's process id
ULONGLONG g_installerStarted = 0;  // and when it was created

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_NORMAL, 5000, &result)) return 0;
  return static_cast<LRESULT>(result);
}

// When a process was created; 0 when that cannot be asked.
ULONGLONG CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (process == nullptr || !GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

ULONGLONG CreationTimeOf(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  const ULONGLONG created = CreationTime(process);
  if (process != nullptr) CloseHandle(process);
  return created;
}

// The started program and its children. Process ids are reused quickly: a
// program left running by an earlier run whose parent had the installer's
// id now is no child of this installer, and its windows are not ours.
std::set<DWORD> InstallerProcesses() {
  std::set<DWORD> processes{g_installer};
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != g_installer) continue;
    const ULONGLONG created = CreationTimeOf(entry.th32ProcessID);
    if (created == 0 || created >= g_installerStarted) processes.insert(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return processes;
}

// The window callbacks are functions of their own, not lambdas: a lambda
// converts only to a pointer of the compiler's default calling convention,
// which on 32-bit Windows is not the callbacks' stdcall.
struct WindowSearch {
  int number;
  HWND found;
  std::set<DWORD> processes;
};

BOOL CALLBACK MatchWindowNumber(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<WindowSearch*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (s->processes.count(pid) == 0 || !IsWindowVisible(hwnd)) return TRUE;
  if (reinterpret_cast<INT_PTR>(GetPropA(hwnd, kNumberProperty)) != s->number) return TRUE;
  s->found = hwnd;
  return FALSE;
}

HWND FindWindowNumber(int number) {
  WindowSearch search{number, nullptr, InstallerProcesses()};
  EnumWindows(MatchWindowNumber, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ControlSearch {
  int number;
  HWND found;
};

BOOL CALLBACK MatchControlNumber(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<ControlSearch*>(data);
  if (GetDlgCtrlID(hwnd) != s->number) return TRUE;
  s->found = hwnd;
  return FALSE;
}

// Control numbers are unique across the installer's and the uninstaller's
// windows (1 to 5 and 7, and 6).
HWND FindControlNumber(int number) {
  for (int window = 1; window <= 7; ++window) {
    HWND top = FindWindowNumber(window);
    if (top == nullptr) continue;
    ControlSearch search{number, nullptr};
    EnumChildWindows(top, MatchControlNumber, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
  }
  return nullptr;
}

std::string TextOf(HWND hwnd) {
  if (hwnd == nullptr) return "<no control>";
  const LRESULT length = Send(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  const LRESULT got = Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string ItemsOf(HWND hwnd) {
  if (hwnd == nullptr) return "<no control>";
  std::string joined;
  const LRESULT count = Send(hwnd, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // Read as UTF-16 and converted here: between processes the ANSI form of
    // LB_GETTEXT is not converted back under Wine.
    const LRESULT length = SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&wide[0]));
    wide.resize(wcslen(wide.c_str()));
    std::string text(wide.size() * 4 + 1, '\0');
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &text[0],
                                          static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    if (i > 0) joined += "|";
    joined += text;
  }
  return joined;
}

bool Shown(HWND hwnd) { return hwnd != nullptr && IsWindowVisible(hwnd); }
bool Usable(HWND hwnd) { return Shown(hwnd) && IsWindowEnabled(hwnd); }
bool Ticked(HWND hwnd) { return hwnd != nullptr && Send(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Polls `test` until it holds; on a timeout prints what was seen last.
template <typename Test, typename Seen>
bool WaitUntil(const std::string& step, Test test, Seen seen) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (test()) return true;
    if (GetTickCount() - start > kStepTimeoutMs) {
      std::fprintf(stderr, "wizard_user: step %s did not come true; seen: %s\n", step.c_str(), seen().c_str());
      return false;
    }
    Sleep(25);
  }
}

// The page-level controls, and which of them each page shows.
const int kPageControls[] = {26, 30, 1, 12, 16, 10, 31, 5, 6, 8, 7, 9};
const std::set<int> kPages[] = {
    {},
    {26, 30, 6, 7},
    {1, 12, 5, 6, 7},
    {1, 16, 5, 6, 7},
    {1, 10, 5, 6, 7},
    {31, 30, 5, 8, 7},
};

std::string ShownPageControls() {
  std::string seen;
  for (int c : kPageControls) {
    if (Shown(FindControlNumber(c))) seen += std::to_string(c) + " ";
  }
  return seen;
}

bool Step(const std::string& step) {
  const size_t colon = step.find(':');
  const std::string verb = step.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : step.substr(colon + 1);
  const size_t second = rest.find(':');
  const int number = std::atoi(rest.substr(0, second).c_str());
  const std::string arg = second == std::string::npos ? std::string() : rest.substr(second + 1);
  auto control = [number] { return FindControlNumber(number); };

  if (verb == "window") {
    return WaitUntil(step, [&] { return FindWindowNumber(number) != nullptr; }, [] { return std::string("none"); });
  }
  if (verb == "click") {
    if (!WaitUntil(step, [&] { return Usable(control()); }, [] { return std::string("not usable"); })) return false;
    // Queued like real input (see the window driver of the Windows tests).
    return PostMessageA(control(), BM_CLICK, 0, 0) != 0;
  }
  if (verb == "link") {
    if (!WaitUntil(step, [&] { return Usable(control()); }, [] { return std::string("not usable"); })) return false;
    HWND hwnd = control();
    return PostMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(number, STN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  }
  if (verb == "check") {
    const bool want = arg == "1";
    if (!WaitUntil(step, [&] { return Usable(control()); }, [] { return std::string("not usable"); })) return false;
    if (Ticked(control()) != want) PostMessageA(control(), BM_CLICK, 0, 0);
    return WaitUntil(step, [&] { return Ticked(control()) == want; }, [] { return std::string("unchanged"); });
  }
  if (verb == "type") {
    if (!WaitUntil(step, [&] { return control() != nullptr; }, [] { return std::string("none"); })) return false;
    Send(control(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arg.c_str()));
    return WaitUntil(step, [&] { return TextOf(control()) == arg; }, [&] { return TextOf(control()); });
  }
  if (verb == "focus") {
    if (!WaitUntil(step, [&] { return Usable(control()); }, [] { return std::string("not usable"); })) return false;
    HWND hwnd = control();
    const DWORD target = GetWindowThreadProcessId(hwnd, nullptr);
    AttachThreadInput(GetCurrentThreadId(), target, TRUE);
    SetFocus(hwnd);
    const bool focused = GetFocus() == hwnd;
    AttachThreadInput(GetCurrentThreadId(), target, FALSE);
    if (!focused) std::fprintf(stderr, "wizard_user: %s: the focus did not move\n", step.c_str());
    return focused;
  }
  if (verb == "close") {
    if (!WaitUntil(step, [&] { return FindWindowNumber(number) != nullptr; }, [] { return std::string("none"); })) {
      return false;
    }
    return PostMessageA(FindWindowNumber(number), WM_CLOSE, 0, 0) != 0;
  }
  if (verb == "text") return WaitUntil(step, [&] { return TextOf(control()) == arg; }, [&] { return TextOf(control()); });
  if (verb == "shown") {
    return WaitUntil(step, [&] { return Shown(control()) == (arg == "1"); }, [] { return std::string("other"); });
  }
  if (verb == "enabled") {
    return WaitUntil(
        step, [&] { return control() != nullptr && (IsWindowEnabled(control()) != 0) == (arg == "1"); },
        [] { return std::string("other"); });
  }
  if (verb == "checked") {
    return WaitUntil(step, [&] { return Ticked(control()) == (arg == "1"); }, [] { return std::string("other"); });
  }
  if (verb == "items") return WaitUntil(step, [&] { return ItemsOf(control()) == arg; }, [&] { return ItemsOf(control()); });
  if (verb == "page") {
    if (number < 1 || number > 5) return false;
    return WaitUntil(
        step,
        [&] {
          for (int c : kPageControls) {
            if (Shown(FindControlNumber(c)) != (kPages[number].count(c) != 0)) return false;
          }
          return true;
        },
        &ShownPageControls);
  }
  if (verb == "printitems") {
    std::printf("%d=%s\n", number, ItemsOf(control()).c_str());
    std::fflush(stdout);
    return true;
  }
  if (verb == "print") {
    std::printf("%d=%s\n", number, TextOf(control()).c_str());
    std::fflush(stdout);
    return true;
  }
  if (verb == "sleep") {
    Sleep(static_cast<DWORD>(number));
    return true;
  }
  std::fprintf(stderr, "wizard_user: unknown step %s\n", step.c_str());
  return false;
}

BOOL CALLBACK PrintInstallerWindow(HWND hwnd, LPARAM data) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (reinterpret_cast<std::set<DWORD>*>(data)->count(pid) == 0 || !IsWindowVisible(hwnd)) return TRUE;
  char name[128] = {};
  GetClassNameA(hwnd, name, sizeof name);
  std::fprintf(stderr, "wizard_user: installer window \"%s\" (%s)\n", TextOf(hwnd).c_str(), name);
  return TRUE;
}

// What the installer shows, for the report of a failed step.
void PrintInstallerWindows() {
  std::set<DWORD> processes = InstallerProcesses();
  EnumWindows(PrintInstallerWindow, reinterpret_cast<LPARAM>(&processes));
}

std::string Quoted(const std::string& arg) { return "\"" + arg + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wizard_user.exe INSTALLER [ARGS...] -- STEP...\n");
    return 2;
  }
  std::string commandLine = Quoted(argv[1]);
  int at = 2;
  for (; at < argc && std::string(argv[at]) != "--"; ++at) commandLine += " " + std::string(argv[at]);
  std::vector<std::string> steps(argv + (at < argc ? at + 1 : argc), argv + argc);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "wizard_user: cannot start %s (%lu)\n", argv[1], GetLastError());
    return 2;
  }
  g_installer = process.dwProcessId;
  g_installerStarted = CreationTime(process.hProcess);

  bool passed = true;
  for (const std::string& step : steps) {
    if (!Step(step)) {
      PrintInstallerWindows();
      passed = false;
      break;
    }
  }
  // A failed step leaves the installer waiting for a user who will not come.
  if (!passed || WaitForSingleObject(process.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0) {
    if (passed) std::fprintf(stderr, "wizard_user: the installer did not end; ending it\n");
    TerminateProcess(process.hProcess, 255);
    WaitForSingleObject(process.hProcess, 5000);
    passed = false;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("exit=%lu\n", code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return passed ? 0 : 1;
}
