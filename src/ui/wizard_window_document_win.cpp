// The document panes of the wizard: the licence and the readme, streamed from
// their files in the pieces that the rich-edit control asks for.
#include <windows.h>
#include <richedit.h>

#include <cstring>
#include <vector>

#include "platform/file.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window_win.h"

namespace qv {

namespace {

// Each piece the pane asks for is read from the file; a read that gives no
// bytes or fails ends the stream.
DWORD CALLBACK ReadDocumentPiece(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* file = reinterpret_cast<File*>(cookie);
  *given = 0;
  if (wanted <= 0) return 0;
  const int64_t got = file->ReadSome(buffer, static_cast<size_t>(wanted));
  if (got > 0) *given = static_cast<LONG>(got);
  return 0;
}

bool IsRichEditControl(HWND control) {
  char name[64] = {};
  GetClassNameA(control, name, sizeof name);
  return _strnicmp(name, "RichEdit", 8) == 0;
}

// Without the rich-edit library the pane is a plain edit control: it shows the
// file's bytes as text. Documents are small; a file beyond this size is cut,
// in either kind of pane.
constexpr int64_t kDocumentLimit = 16 * 1024 * 1024;

void LoadIntoPlainPane(HWND control, File& file) {
  std::string text;
  std::vector<char> piece(64 * 1024);
  for (;;) {
    const int64_t got = file.ReadSome(piece.data(), piece.size());
    if (got <= 0) break;
    text.append(piece.data(), static_cast<size_t>(got));
    if (static_cast<int64_t>(text.size()) >= kDocumentLimit) {
      text.resize(static_cast<size_t>(kDocumentLimit));
      break;
    }
  }
  SetWindowTextA(control, text.c_str());
}

}  // namespace

void LoadDocument(Win32WindowServices& ui, int control, const std::string& path) {
  HWND pane = ui.ControlHandle(control);
  if (pane == nullptr) return;
  File file;
  if (!file.Open(path, FileOpen::ReadShared)) return;
  if (!IsRichEditControl(pane)) {
    LoadIntoPlainPane(pane, file);
    return;
  }
  // The pane's default limit of 32K characters would cut a long licence short.
  SendMessageA(pane, EM_EXLIMITTEXT, 0, kDocumentLimit);
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&file);
  stream.pfnCallback = &ReadDocumentPiece;
  const WPARAM format = IsRichTextDocument(path) ? SF_RTF : SF_TEXT;
  SendMessageA(pane, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
}  // the file closes here

}  // namespace qv
