// LZMA blocks ("QZ" single files, "QG" groups) on arbitrary bytes: headers
// with any properties, dictionary sizes and member tables, streams cut short
// or run long, unpacked sizes that lie. Decoding must never read outside the
// block or write outside the area, and must agree between the whole-block
// decoder and the stream decoder. The first input byte chooses the area's
// spare room and the stream pieces' sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "package/block_format.h"
#include "package/lzma_block_format.h"
#include "package/lzma_stream_decoder.h"

namespace {

constexpr uint32_t kMaxArea = 1u << 20;  // a header may claim up to 4 GiB

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned spare = data[0] % 5;
  const size_t piece = 1 + (data[0] >> 3) * 97;
  ++data;
  --size;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);

  qv::LzmaBlockHeader header;
  if (!qv::ReadLzmaBlockHeader(block.get(), size, &header)) return 0;
  if (header.streamOffset > size) abort();
  if (header.unpackedSize > kMaxArea) return 0;

  std::vector<uint8_t> whole;
  uint32_t produced = 0;
  if (!header.group) {
    const size_t capacity = header.unpackedSize + spare;
    std::unique_ptr<uint8_t[]> area(new uint8_t[capacity ? capacity : 1]);
    produced = qv::UnpackLzmaBlock(block.get(), size, area.get(), capacity);
    if (produced != 0 && produced != header.unpackedSize) abort();  // success means the declared size
    whole.assign(area.get(), area.get() + produced);
  }

  qv::MemoryStreamInput input(block.get() + header.streamOffset, size - header.streamOffset, piece);
  qv::LzmaStreamDecoder decoder;
  if (!decoder.Begin(header, input, size - header.streamOffset)) return 0;
  std::vector<uint8_t> streamed(header.unpackedSize);
  bool ok = true;
  for (size_t at = 0; at < streamed.size() && ok;) {
    const size_t n = streamed.size() - at < piece ? streamed.size() - at : piece;
    ok = decoder.Read(streamed.data() + at, n);
    at += n;
  }
  if (ok && !decoder.AtEnd()) abort();
  uint8_t extra;
  if (ok && decoder.Read(&extra, 1)) abort();  // nothing beyond the declared size
  const bool checked =
      ok && (header.checksum == 0 || qv::BlockChecksum(streamed.data(), streamed.size()) == header.checksum);
  // The two decoders agree on single-file blocks.
  if (!header.group && header.unpackedSize > 0 && checked != (produced != 0)) abort();
  if (!header.group && produced != 0 && streamed != whole) abort();
  return 0;
}
