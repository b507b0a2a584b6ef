// Slices packed with liblzma's raw LZMA1 encoder: it takes the bytes before a
// slice as a preset dictionary and, as LZMA1EXT without its end-mark flag,
// ends the stream without an end mark. Its coder starts afresh, as the
// reader's does at every slice; its position counts the preset bytes, which
// the slices' alignment makes agree with the reader's in the bits that lp
// and pb use.
#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "package/lzma_block_format.h"
#include "package/lzma_slice_encoder.h"

namespace qv {
namespace {

// Input is handed to the encoder in pieces, so that progress can be told.
constexpr size_t kFeedPiece = size_t(1) << 20;

struct EncoderStream {
  lzma_stream stream = LZMA_STREAM_INIT;
  ~EncoderStream() { lzma_end(&stream); }
};

lzma_options_lzma OptionsFor(const CLzmaEncProps& props) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 6);  // every field set; those that matter follow
  options.dict_size = props.dictSize;
  options.lc = static_cast<uint32_t>(props.lc);
  options.lp = static_cast<uint32_t>(props.lp);
  options.pb = static_cast<uint32_t>(props.pb);
  options.mode = props.algo == 0 ? LZMA_MODE_FAST : LZMA_MODE_NORMAL;
  options.nice_len = static_cast<uint32_t>(props.fb);
  options.mf = props.btMode ? (props.numHashBytes == 2   ? LZMA_MF_BT2
                               : props.numHashBytes == 3 ? LZMA_MF_BT3
                                                         : LZMA_MF_BT4)
                            : (props.numHashBytes == 3 ? LZMA_MF_HC3 : LZMA_MF_HC4);
  options.depth = props.mc;
  options.ext_flags = 0;  // no end mark: the block stores the slice's size
  return options;
}

// data[offset, offset + size) as one stream, with up to a dictionary of the
// bytes before it as history.
bool EncodeSlice(const uint8_t* data, size_t offset, size_t size, const CLzmaEncProps& props,
                 std::atomic<uint64_t>* consumed, std::vector<uint8_t>* out) {
  lzma_options_lzma options = OptionsFor(props);
  const size_t history = std::min<size_t>(offset, props.dictSize);
  // The encoder's tables grow with its dictionary: no larger than the
  // history and the slice need (the reader's window is the header's).
  options.dict_size = static_cast<uint32_t>(
      std::max<uint64_t>(LZMA_DICT_SIZE_MIN, std::min<uint64_t>(props.dictSize, uint64_t(history) + size)));
  options.preset_dict = history > 0 ? data + offset - history : nullptr;
  options.preset_dict_size = static_cast<uint32_t>(history);
  options.ext_size_low = static_cast<uint32_t>(size);
  options.ext_size_high = static_cast<uint32_t>(uint64_t(size) >> 32);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  EncoderStream encoder;
  if (lzma_raw_encoder(&encoder.stream, filters) != LZMA_OK) return false;
  out->resize(size + size / 3 + 256);
  lzma_stream& s = encoder.stream;
  s.next_out = out->data();
  s.avail_out = out->size();
  size_t fed = 0;
  for (;;) {
    if (s.avail_in == 0 && fed < size) {
      const size_t piece = std::min(kFeedPiece, size - fed);
      s.next_in = data + offset + fed;
      s.avail_in = piece;
      fed += piece;
      consumed->store(fed - piece, std::memory_order_relaxed);
    }
    if (s.avail_out == 0) {  // never for data that LZMA can pack at all; grow anyway
      const size_t used = out->size();
      out->resize(used * 2);
      s.next_out = out->data() + used;
      s.avail_out = out->size() - used;
    }
    const lzma_ret ret = lzma_code(&s, fed == size ? LZMA_FINISH : LZMA_RUN);
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK) return false;
  }
  out->resize(static_cast<size_t>(s.total_out));
  consumed->store(size, std::memory_order_relaxed);
  return true;
}

}  // namespace

bool LzmaSlicesAvailable() { return true; }

bool EncodeLzmaSlices(const uint8_t* data, const std::vector<uint32_t>& sliceSizes, const CLzmaEncProps& props,
                      PackProgress* progress, std::vector<std::vector<uint8_t>>* streams) {
  const size_t count = sliceSizes.size();
  streams->assign(count, {});
  std::unique_ptr<std::atomic<uint64_t>[]> consumed(new std::atomic<uint64_t>[count]);
  std::unique_ptr<bool[]> ok(new bool[count]());
  std::mutex mutex;
  std::condition_variable finished;
  size_t done = 0;
  std::vector<std::thread> threads;
  for (size_t i = 0, offset = 0; i < count; offset += sliceSizes[i], ++i) {
    consumed[i] = 0;
    threads.emplace_back([&, i, offset] {
      ok[i] = EncodeSlice(data, offset, sliceSizes[i], props, &consumed[i], &(*streams)[i]);
      std::lock_guard<std::mutex> lock(mutex);
      ++done;
      finished.notify_one();
    });
  }
  // Every slice has a thread of its own; this one tells the progress of all
  // of them (the progress is not told from other threads).
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!finished.wait_for(lock, std::chrono::milliseconds(200), [&] { return done == count; })) {
      if (progress == nullptr) continue;
      uint64_t sum = 0;
      for (size_t i = 0; i < count; ++i) sum += consumed[i].load(std::memory_order_relaxed);
      progress->Consumed(sum);
    }
  }
  for (std::thread& thread : threads) thread.join();
  return std::all_of(ok.get(), ok.get() + count, [](bool b) { return b; });
}

}  // namespace qv
