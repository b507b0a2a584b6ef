// Screenshots of windows as .bmp or .png files, for the documentation. The
// PNG writer stores its pixels in uncompressed deflate blocks: a few lines
// instead of a compressor, at the price of larger files.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "window_driver.h"

namespace qv::test {

namespace {

// Holds the capture in the layout GetDIBits fills for a 24-bit bottom-up DIB, so Bmp can copy bgr
// unchanged, while Png has to step through the rows by stride.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // bottom-up rows of width * 3 bytes, padded to 4
  int stride = 0;
};

// Copies the screen area under the window's rectangle, so anything lying over the window is
// captured too. It fails on an empty rectangle, a failed blit, or fewer rows copied than height,
// and it releases every GDI object it created on both outcomes.
bool Capture(HWND window, Pixels* out) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return false;
  out->width = r.right - r.left;
  out->height = r.bottom - r.top;
  if (out->width <= 0 || out->height <= 0) return false;
  // Rounds each row up to a multiple of 4 bytes: a width of 101 gives 303 bytes, then 306 & ~3 =
  // 304.
  out->stride = (out->width * 3 + 3) & ~3;
  out->bgr.assign(static_cast<size_t>(out->stride) * out->height, 0);

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, out->width, out->height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BOOL ok = BitBlt(memory, 0, 0, out->width, out->height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  // The bitmap is selected out again before GetDIBits reads it, because GetDIBits needs a bitmap
  // that is not selected into a device context.
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = out->width;
  info.bmiHeader.biHeight = out->height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // GetDIBits returns the number of scan lines it copied, so any count short of height is treated
  // as a failure.
  if (ok) ok = GetDIBits(memory, bitmap, 0, out->height, out->bgr.data(), &info, DIB_RGB_COLORS) == out->height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok != FALSE;
}

// Appends x as four bytes: 0x01020304 becomes 01 02 03 04 when bigEndian is set (the PNG order)
// and 04 03 02 01 otherwise (the BMP order).
void Put32(std::vector<uint8_t>& v, uint32_t x, bool bigEndian) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(bigEndian ? x >> (24 - 8 * i) : x >> (8 * i)));
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The pixel data starts at offset 54, after the 14-byte file header and the 40-byte info header.
// The positive height keeps the rows bottom-up, so bgr, row padding included, is appended as it
// is.
std::vector<uint8_t> Bmp(const Pixels& p) {
  std::vector<uint8_t> v{'B', 'M'};
  const uint32_t dataSize = static_cast<uint32_t>(p.bgr.size());
  Put32(v, 54 + dataSize, false);
  Put32(v, 0, false);
  Put32(v, 54, false);
  Put32(v, 40, false);
  Put32(v, static_cast<uint32_t>(p.width), false);
  Put32(v, static_cast<uint32_t>(p.height), false);
  v.push_back(1), v.push_back(0), v.push_back(24), v.push_back(0);
  // Writes the six fields after the bit count; only the second, the image size, is non-zero, and
  // the first 0 means uncompressed.
  for (int i = 0; i < 6; ++i) Put32(v, i == 1 ? dataSize : 0, false);
  v.insert(v.end(), p.bgr.begin(), p.bgr.end());
  return v;
}

// Bitwise reflected CRC-32 without a table. Because crc is inverted at the start and at the end,
// passing an earlier result continues that earlier sum. The term 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The length field counts only data, and the CRC covers the four type bytes plus data but not the
// length field.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put32(png, static_cast<uint32_t>(data.size()), true);
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc32(body.data(), body.size()), true);
}

std::vector<uint8_t> Png(const Pixels& p) {
  // Top-down RGB rows, each after filter byte 0.
  std::vector<uint8_t> raw;
  // Each PNG row is one filter byte plus 3 bytes per pixel, with no padding.
  raw.reserve(static_cast<size_t>(p.width * 3 + 1) * p.height);
  // Walks the stored rows from last to first to turn bottom-up into top-down, and writes each
  // pixel as R, G, B from the stored B, G, R.
  for (int y = p.height - 1; y >= 0; --y) {
    raw.push_back(0);
    const uint8_t* row = p.bgr.data() + static_cast<size_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) {
      raw.push_back(row[x * 3 + 2]);
      raw.push_back(row[x * 3 + 1]);
      raw.push_back(row[x * 3]);
    }
  }
  // zlib header for deflate with a 32K window; 0x7801 = 30721 = 31 × 991, which satisfies the
  // header check that the value is a multiple of 31.
  std::vector<uint8_t> z{0x78, 0x01};
  // Adler-32 over the uncompressed bytes, with a starting at 1; it is stored big-endian as (b <<
  // 16) | a after the last block.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // Splits raw into stored blocks of at most 65535 bytes. Each block has a byte holding the
  // final-block bit with block type 00, then LEN and its complement NLEN, both little-endian. For
  // 140000 bytes the blocks are 65535, 65535 and 8930, and only the last is marked final. The at
  // == 0 test together with the break writes one empty final block when raw is empty.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n)), z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n)), z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (raw.empty()) break;
  }
  Put32(z, (b << 16) | a, true);

  // The fixed eight-byte PNG signature.
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(p.width), true);
  Put32(header, static_cast<uint32_t>(p.height), true);
  // The five bytes are bit depth 8, colour type 2 (RGB without alpha), deflate compression, filter
  // method 0 and no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

bool SaveWindowImage(HWND window, const std::string& path) {
  Pixels pixels;
  if (!Capture(window, &pixels)) return false;
  // Case-insensitive check of the last four characters. Any other name, including a path of
  // exactly ".png", is written as BMP.
  const bool png = path.size() > 4 && lstrcmpiA(path.c_str() + path.size() - 4, ".png") == 0;
  return WriteFile(path, png ? Png(pixels) : Bmp(pixels));
}

}  // namespace qv::test
