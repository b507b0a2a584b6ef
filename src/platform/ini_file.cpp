#include "platform/ini_file.h"

#include <new>
#include <vector>

#include "base/decimal_text.h"
#include "base/ini_parse.h"
#include "platform/file.h"

namespace qv {

namespace {

constexpr ptrdiff_t kNoGroup = -1;

// Texts are zero-terminated in the file: a caller's text ends at its first
// zero byte, as the file's own texts do.
std::string UpToZero(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

struct PreferenceFile::State {
  std::string path;  // retained from open to close, so that close can create the file
  File file;
  bool utf8 = false;
  // False when the file exists but could not be read whole: writing it back
  // would replace contents that were never seen, so changes are dropped.
  bool writeBack = true;
  std::unique_ptr<char[]> buffer;  // the file's bytes after any BOM, then two zero bytes
  std::vector<IniLine> lines;
  ptrdiff_t currentGroup = kNoGroup;  // index of the selected group line
  std::string pendingGroup;           // selected but not in the file yet; empty: none
  bool changed = false;

  bool Opened() const { return file.IsOpen() || !path.empty(); }

  // The caller's name as it is spelled in the file.
  std::string InFileEncoding(const std::string& text) const {
    std::string bare = UpToZero(text);
    return utf8 ? Utf8FromSingleByte(bare) : bare;
  }

  // The first key line named `key` in the selected section, or -1.
  ptrdiff_t FindKey(const std::string& key) const { return FindIniKey(lines, currentGroup, key.c_str()); }

  // The value of `key` when a selected section holds it; null otherwise.
  const char* FindValue(const std::string& key) const {
    if (!Opened() || !pendingGroup.empty()) return nullptr;
    const ptrdiff_t at = FindKey(InFileEncoding(key));
    return at < 0 ? nullptr : lines[static_cast<size_t>(at)].value;
  }

  // Where a new key line of the selected section goes: right before the next
  // group line, or at the end of the list.
  size_t InsertionPlace() const {
    size_t i = static_cast<size_t>(currentGroup + 1);
    while (i < lines.size() && lines[i].kind != IniLineKind::Group) ++i;
    return i;
  }

  void Load();
  void Write(const std::string& key, const std::string& text);
  void WriteBack();
};

// Reads the whole file into one buffer and parses it in place.
void PreferenceFile::State::Load() {
  const int64_t fileSize = file.Size();
  if (fileSize < 0) {
    writeBack = false;
    return;
  }
  uint64_t size = static_cast<uint64_t>(fileSize);
  if (size >= kUtf8MarkSize) {
    char head[kUtf8MarkSize];
    if (!file.Read(head, kUtf8MarkSize)) {
      writeBack = false;
      return;
    }
    if (StartsWithUtf8Mark(std::string_view(head, kUtf8MarkSize))) {
      utf8 = true;
      size -= kUtf8MarkSize;
    } else if (!file.Seek(0)) {
      writeBack = false;
      return;
    }
  }
  if (size == 0) return;
  if (size > SIZE_MAX - 2) {
    writeBack = false;
    return;
  }
  buffer.reset(new (std::nothrow) char[static_cast<size_t>(size) + 2]);
  if (!buffer) {
    writeBack = false;
    return;
  }
  const int64_t got = file.ReadSome(buffer.get(), static_cast<size_t>(size));
  if (got < 0) {
    buffer.reset();
    writeBack = false;
    return;
  }
  buffer[static_cast<size_t>(got)] = 0;
  buffer[static_cast<size_t>(got) + 1] = 0;
  ParseIniText(buffer.get(), lines);
}

void PreferenceFile::State::Write(const std::string& key, const std::string& text) {
  if (!Opened()) return;
  std::string fileKey = InFileEncoding(key);
  std::string fileText = InFileEncoding(text);
  if (!pendingGroup.empty()) {
    IniLine& group = lines.emplace_back();
    group.kind = IniLineKind::Group;
    group.SetTexts(std::move(pendingGroup), std::string());
    pendingGroup.clear();
    currentGroup = static_cast<ptrdiff_t>(lines.size()) - 1;
  }
  const ptrdiff_t at = FindKey(fileKey);
  if (at >= 0) {
    lines[static_cast<size_t>(at)].SetTexts(std::move(fileKey), std::move(fileText));
  } else {
    IniLine line;
    line.kind = IniLineKind::Key;
    line.SetTexts(std::move(fileKey), std::move(fileText));
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(InsertionPlace()), std::move(line));
  }
  changed = true;
}

void PreferenceFile::State::WriteBack() {
  if (!changed || !writeBack) return;
  if (!file.IsOpen()) {
    if (path.empty() || !file.Open(path, FileOpen::CreateOrOpenShareRead)) return;
  }
  const std::string text = ComposeIniText(lines, utf8);
  // A file opened for reading only refuses the write; the changes are lost.
  if (file.Seek(0) && file.Write(text.data(), text.size())) file.Truncate();
}

PreferenceFile::PreferenceFile() : state_(std::make_unique<State>()) {}

PreferenceFile::~PreferenceFile() { CloseIniFile(); }

void PreferenceFile::OpenIniFile(const std::string& path) {
  CloseIniFile();
  State& s = *state_;
  s.path = UpToZero(path);
  if (s.path.empty()) return;
  if (!s.file.Open(s.path, FileOpen::ReadWriteShareRead) && !s.file.Open(s.path, FileOpen::ReadShared)) {
    return;  // missing or locked: reads give defaults, writes create the file at close
  }
  s.Load();
}

int PreferenceFile::SelectIniGroup(const std::string& name) {
  State& s = *state_;
  if (!s.Opened()) return 0;
  const std::string wanted = s.InFileEncoding(name);
  if (wanted.empty()) {
    s.currentGroup = kNoGroup;
    s.pendingGroup.clear();
    return 1;
  }
  const ptrdiff_t group = FindIniGroup(s.lines, wanted.c_str());
  if (group >= 0) {
    s.currentGroup = group;
    s.pendingGroup.clear();
    return 1;
  }
  s.pendingGroup = wanted;
  return 0;
}

std::string PreferenceFile::ReadIniString(const std::string& key, const std::string& fallback) const {
  const State& s = *state_;
  const char* value = s.FindValue(key);
  if (value == nullptr) return fallback;
  return IniValueText(value, s.utf8);
}

int32_t PreferenceFile::ReadIniInteger(const std::string& key, int32_t fallback) const {
  const char* value = state_->FindValue(key);
  return value == nullptr ? fallback : ParseDecimalPrefix(value);
}

void PreferenceFile::WriteIniString(const std::string& key, const std::string& text) { state_->Write(key, text); }

void PreferenceFile::WriteIniInteger(const std::string& key, int32_t value) {
  state_->Write(key, std::to_string(value));
}

void PreferenceFile::CloseIniFile() {
  state_->WriteBack();
  *state_ = State();  // closes the handle and releases the lines and the buffer
}

bool PreferenceFile::IsOpen() const { return state_->Opened(); }

}  // namespace qv
