/*
 * Reads back what the installer left behind so the Wine tests can check it. ReadLink loads a link
 * file through the shell's IShellLinkA and IPersistFile interfaces into a LinkInfo, while
 * RegistryText and RegistryKeyExists query the registry. The helpers share no state and need no
 * call order. ReadLink sets up COM itself and balances that with CoUninitialize only when its own
 * initialisation succeeded.
 */
#pragma once
// Helpers for the Wine tests of links, user tasks and associations: reading
// a link back through the shell, and registry look-ups. Windows are driven
// with window_driver.h.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/unique_handle_win.h"
#include "process_test_support.h"

namespace qv::test {

// The fields start at sentinel values, so a test can tell a field the shell never wrote from one
// it did; loaded says whether Load succeeded.
struct LinkInfo {
  bool loaded = false;
  std::string target, arguments, workingFolder, description, iconFile;
  int iconIndex = -99;
  int showCommand = -1;
  WORD hotkey = 0xFFFF;
};

// A link file as the shell's link object reads it.
inline LinkInfo ReadLink(const std::string& linkFile) {
  LinkInfo info;
  // CoInitialize returns S_FALSE, which still counts as success, when COM is already set up on
  // this thread; the result decides whether CoUninitialize runs at the end.
  const HRESULT init = CoInitialize(nullptr);
  {
    // The inner scope releases both interface pointers before CoUninitialize runs.
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.PutVoid()))) {
      wchar_t wide[MAX_PATH] = {};
      // Load takes a wide path, so the ANSI name is converted in the system code page first.
      MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide, MAX_PATH);
      if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        info.loaded = true;
        char text[1024] = {};
        // SLGP_RAWPATH asks for the path as stored, without environment variables expanded.
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        info.target = text;
        // Each getter gets a cleared buffer, so one that writes nothing leaves an empty string
        // instead of the previous field's text.
        text[0] = 0;
        link->GetArguments(text, sizeof text);
        info.arguments = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, sizeof text);
        info.workingFolder = text;
        text[0] = 0;
        link->GetDescription(text, sizeof text);
        info.description = text;
        text[0] = 0;
        link->GetIconLocation(text, sizeof text, &info.iconIndex);
        info.iconFile = text;
        link->GetShowCmd(&info.showCommand);
        link->GetHotkey(&info.hotkey);
      }
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return info;
}

inline std::string RegistryText(HKEY root, const std::string& key, const std::string& value) {
  char data[1024] = {};
  DWORD size = sizeof data;
  // An empty value name reads the key's default value; only plain string values are accepted.
  if (RegGetValueA(root, key.c_str(), value.empty() ? nullptr : value.c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    // A missing key or value, a value of another type or data over 1024 bytes all give this
    // marker, which tests compare directly.
    return "<missing>";
  }
  return data;
}

inline bool RegistryKeyExists(HKEY root, const std::string& key) {
  UniqueRegKey opened;
  // The key handle closes when opened goes out of scope, so only whether the open succeeded
  // remains.
  return RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.Put()) == ERROR_SUCCESS;
}

}  // namespace qv::test
