// Screenshots of windows under Xvfb, as the documentation takes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// Reads the whole file in 4096-byte pieces; a file that cannot be opened gives an empty vector,
// which then fails the size checks below.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  unsigned char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// PNG stores its header fields most significant byte first: bytes 00 00 01 E0 give 480.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

TEST(UiScreenshot, SavesWhatAWindowShowsAsBmpAndPng) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 96);
  // A small window like the language chooser, with drop-down list 42 holding one selected item and
  // button 43, so the picture holds more than one colour.
  ASSERT_TRUE(ui.OpenNumberedWindow(3, 0, 0, 140, 55, " Quorvel", kWindowTitleBar | kWindowCentreScreen, 0));
  ASSERT_TRUE(ui.AddDropDownList(42, 5, 5, 130, 200));
  ASSERT_TRUE(ui.AddButton(43, 40, 32, 60, 18, "OK"));
  ui.AddControlItem(42, -1, " english");
  ui.SetControlState(42, 0);
  HWND window = ui.WindowHandle(3);
  PumpMessagesFor(300);  // painted

  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string base = std::string(temp) + "qv_shot_" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(SaveWindowImage(window, base + ".bmp"));
  ASSERT_TRUE(SaveWindowImage(window, base + ".png"));
  RECT r{};
  GetWindowRect(window, &r);
  // Outer size, frame included: both files are expected to hold the whole window, not only its
  // client area.
  const int width = r.right - r.left, height = r.bottom - r.top;

  const std::vector<unsigned char> bmp = ReadAll(base + ".bmp");
  // 54 bytes are the 14-byte file header plus the 40-byte BITMAPINFOHEADER; the loop below assumes
  // the pixels follow straight after.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bmp.data() + 14);
  EXPECT_EQ(info->biWidth, width);
  // A positive height stores rows bottom-up; the colour count does not depend on the row order.
  EXPECT_EQ(info->biHeight, height);
  // A real picture: the button, the list and the frame give several colours.
  std::set<uint32_t> colours;
  // Each row of 24-bit pixels is padded to a multiple of 4 bytes: width 143 gives 429 bytes,
  // rounded up to 432.
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels are stored blue, green, red, so p[2] is the red byte.
      const unsigned char* p = bmp.data() + 54 + static_cast<size_t>(y) * stride + x * 3;
      colours.insert((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    }
  }
  EXPECT_GE(colours.size(), 3u);

  const std::vector<unsigned char> png = ReadAll(base + ".png");
  // 8-byte signature, 4-byte length, "IHDR" and its 13 data bytes plus 4-byte CRC end at byte 33;
  // width sits at 16 and height at 20.
  ASSERT_GT(png.size(), 33u);
  // Byte 0 of the signature is not a letter, so only bytes 1 to 3 are compared.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(BigEndian32(png.data() + 16), static_cast<uint32_t>(width));
  EXPECT_EQ(BigEndian32(png.data() + 20), static_cast<uint32_t>(height));
  // The file ends with an empty IEND chunk: its type lies 8 bytes before the end, followed by its
  // 4-byte CRC.
  EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
  // Stored deflate: the pixel bytes plus the row filters, blocks and chunks.
  EXPECT_GT(png.size(), static_cast<size_t>(width * 3 + 1) * height);

  DeleteFileA((base + ".bmp").c_str());
  DeleteFileA((base + ".png").c_str());
}

}  // namespace
}  // namespace qv
