/*
 * Reads a file's FileVersion, FileDescription and language name through functions looked up at run
 * time in version.dll, which is loaded by full path from the system folder. The whole version
 * block is read into a vector. The first entry of its translation table gives the language and
 * code page that form the StringFileInfo key. Every pointer that VerQueryValueA returns is checked
 * against the vector before it is read. FileCreationTimeText converts the creation time to local
 * time and formats it with FormatCreationTime.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/dll_loading_win.h"
#include "platform/file.h"
#include "platform/file_version.h"

namespace qv {
namespace {

// Version information is read into a buffer whose size is held in 16 signed
// bits: 0, or 32768 bytes and more, counts as no version information.
constexpr DWORD kLargestVersionInfo = 32767;
// The size in characters of the buffer for VerLanguageNameA, terminating zero included.
constexpr size_t kLanguageNameLength = 128;

using GetSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
using LanguageNameFn = DWORD(WINAPI*)(DWORD, LPSTR, DWORD);

template <typename Fn>
Fn Function(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// True when `bytes` bytes starting at `value` lie inside the block. The subtraction runs only
// after `at` is known to be within the block, so it cannot go negative.
bool InBlock(const std::vector<char>& block, const void* value, size_t bytes) {
  const char* begin = block.data();
  const char* at = static_cast<const char*>(value);
  return at >= begin && at <= begin + block.size() && bytes <= static_cast<size_t>(begin + block.size() - at);
}

// A value that VerQueryValueA found, read only as far as the block reaches.
std::string TextInBlock(const std::vector<char>& block, const void* value, UINT length) {
  const char* begin = block.data();
  const char* text = static_cast<const char*>(value);
  // A value pointer outside the block yields an empty field.
  if (text < begin || text >= begin + block.size()) return std::string();
  const size_t room = static_cast<size_t>(begin + block.size() - text);
  // Reads up to the first zero within the smaller of the reported length and the room left: length
  // 20 with 8 bytes left reads at most 8.
  const size_t limit = length < room ? length : room;
  return std::string(text, strnlen(text, limit));
}

}  // namespace

VersionFields ReadFileVersion(const std::string& path) {
  VersionFields fields;
  if (FileSizeOf(path) <= 0) return fields;  // missing, a folder, or empty

  UniqueModule library = LoadSystemLibrary("version.dll");
  if (!library) return fields;
  const auto getSize = Function<GetSizeFn>(library.Get(), "GetFileVersionInfoSizeA");
  const auto getInfo = Function<GetInfoFn>(library.Get(), "GetFileVersionInfoA");
  const auto query = Function<QueryFn>(library.Get(), "VerQueryValueA");
  const auto languageName = Function<LanguageNameFn>(library.Get(), "VerLanguageNameA");
  // If any of the four exports is missing, all fields stay empty.
  if (!getSize || !getInfo || !query || !languageName) return fields;

  DWORD ignored = 0;
  const DWORD size = getSize(path.c_str(), &ignored);
  // A size of 0 means there is no version resource or the query failed.
  if (size == 0 || size > kLargestVersionInfo) return fields;
  std::vector<char> block(size);
  if (!getInfo(path.c_str(), 0, size, block.data())) return fields;

  void* translation = nullptr;
  UINT translationLength = 0;
  if (!query(block.data(), "\\VarFileInfo\\Translation", &translation, &translationLength) ||
      translationLength < 2 * sizeof(WORD) || !InBlock(block, translation, 2 * sizeof(WORD))) {
    return fields;  // no translation table, so no key to look the strings up with
  }
  WORD pair[2];
  // memcpy reads the two WORDs without assuming the pointer into the block is aligned for WORD.
  std::memcpy(pair, translation, sizeof pair);
  char name[kLanguageNameLength] = {};
  // pair[0] is the language and pair[1] the code page; only the language names the language, and a
  // zero return leaves the field empty.
  if (languageName(pair[0], name, kLanguageNameLength) > 0) {
    fields.language.assign(name, strnlen(name, kLanguageNameLength));
  }

  // Language 0x0409 with code page 0x04B0 gives the prefix \StringFileInfo\040904B0\.
  const std::string prefix = "\\StringFileInfo\\" + TranslationKey(pair[0], pair[1]) + "\\";
  void* value = nullptr;
  UINT length = 0;
  // value and length are reused for both queries; each result is read right after its own query.
  if (query(block.data(), (prefix + "FileVersion").c_str(), &value, &length)) {
    fields.version = TextInBlock(block, value, length);
  }
  if (query(block.data(), (prefix + "FileDescription").c_str(), &value, &length)) {
    fields.description = TextInBlock(block, value, length);
  }
  return fields;
}

std::string FileVersionText(const std::string& path) { return JoinVersionText(ReadFileVersion(path)); }

std::string FileCreationTimeText(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::string();
  FILETIME local;
  SYSTEMTIME time;
  // A failed conversion to local time or to calendar fields yields an empty text instead of a
  // wrong time.
  if (!FileTimeToLocalFileTime(&data.ftCreationTime, &local) || !FileTimeToSystemTime(&local, &time)) {
    return std::string();
  }
  return FormatCreationTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
}

}  // namespace qv
