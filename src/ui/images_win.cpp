// Images kept by number: bitmaps and icons from files, icons from resources.
// Image boxes name their image by number and draw whatever the number holds
// when they paint, so replacing or releasing an image never leaves a box with
// a released handle.
#include <cctype>

#include "ui/window_services_records_win.h"

namespace qv {

namespace {

// Only the tail of `text` is lower-cased, so `ending` must be given in lower case; "SETUP.ICO"
// matches ".ico", and any text shorter than the ending does not.
bool EndsWithNoCase(const std::string& text, const char* ending) {
  const size_t n = strlen(ending);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != ending[i]) return false;
  }
  return true;
}

// When GetIconInfo fails, width and height keep their earlier values (0 in a fresh record).
void IconSize(HICON icon, int* width, int* height) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return;
  BITMAP bitmap{};
  if (info.hbmColor != nullptr && GetObjectA(info.hbmColor, sizeof bitmap, &bitmap)) {
    *width = bitmap.bmWidth;
    *height = bitmap.bmHeight;
  } else if (info.hbmMask != nullptr && GetObjectA(info.hbmMask, sizeof bitmap, &bitmap)) {
    *width = bitmap.bmWidth;
    *height = bitmap.bmHeight / 2;  // a monochrome icon's mask holds two images
  }
  // GetIconInfo hands the caller copies of the icon's bitmaps, which must be deleted here.
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
}

}  // namespace

int Win32WindowServices::SetImageFromIcon(int number, UniqueIcon icon) {
  // The old image is freed before the new icon is checked, so a null icon leaves the number empty,
  // and numbers stay unique in images_.
  FreeImage(number);
  if (number <= 0 || !icon) return 0;
  auto record = std::make_unique<ImageRecord>();
  record->number = number;
  IconSize(icon.Get(), &record->width, &record->height);
  record->icon = std::move(icon);
  images_.push_back(std::move(record));
  // Image boxes showing this number repaint and pick up the new handle.
  ToolkitAccess::RepaintImageBoxes(*this, number);
  return 1;
}

int Win32WindowServices::LoadIconResource(int number, HINSTANCE module, int resourceId) {
  // Resource icons are loaded at 32 pixels scaled by Scale.
  UniqueIcon icon(static_cast<HICON>(
      LoadImageA(module, MAKEINTRESOURCEA(resourceId), IMAGE_ICON, Scale(32), Scale(32), LR_DEFAULTCOLOR)));
  if (!icon) {
    // A failed load empties the number, just as a failed file load does.
    FreeImage(number);
    return 0;
  }
  return SetImageFromIcon(number, std::move(icon));
}

bool Win32WindowServices::LoadImageFile(int number, const std::string& path) {
  FreeImage(number);
  if (number <= 0) return false;
  // Only ".ico" selects the icon path; any other extension is loaded as a bitmap.
  const bool icon = EndsWithNoCase(path, ".ico");
  if (icon) {
    UniqueIcon handle(static_cast<HICON>(
        LoadImageA(nullptr, path.c_str(), IMAGE_ICON, Scale(32), Scale(32), LR_LOADFROMFILE)));
    return handle ? SetImageFromIcon(number, std::move(handle)) : 0;
  }
  UniqueBitmap bitmap(static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  // By this point the number has already been freed, so a failed load leaves it without an image.
  if (!bitmap) return false;
  BITMAP info{};
  if (!GetObjectA(bitmap.Get(), sizeof info, &info)) return false;
  auto record = std::make_unique<ImageRecord>();
  record->number = number;
  record->width = info.bmWidth;
  // A top-down bitmap reports a negative height, and the record keeps its absolute size.
  record->height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  record->bitmap = std::move(bitmap);
  images_.push_back(std::move(record));
  ToolkitAccess::RepaintImageBoxes(*this, number);
  return true;
}

bool Win32WindowServices::IsImage(int number) const { return ToolkitAccess::Image(*this, number) != nullptr; }

// Only the first record with the number is removed, which is enough because each adder frees the
// number first. When no record matches, nothing is repainted.
void Win32WindowServices::FreeImage(int number) {
  for (size_t i = 0; i < images_.size(); ++i) {
    if (images_[i]->number != number) continue;
    images_.erase(images_.begin() + static_cast<std::ptrdiff_t>(i));
    ToolkitAccess::RepaintImageBoxes(*this, number);
    return;
  }
}

HANDLE Win32WindowServices::ImageHandle(int number) const {
  const ImageRecord* image = ToolkitAccess::Image(*this, number);
  if (image == nullptr) return nullptr;
  // A record holds either an icon or a bitmap, and the icon is checked first.
  return image->icon ? static_cast<HANDLE>(image->icon.Get()) : static_cast<HANDLE>(image->bitmap.Get());
}

int Win32WindowServices::ImageIsIcon(int number) const {
  const ImageRecord* image = ToolkitAccess::Image(*this, number);
  return image != nullptr && image->icon ? 1 : 0;
}

}  // namespace qv
