// qvbench: packs and unpacks every file of the given folders with the block
// codec, and with zlib level 9 (what gzip -9 does), and prints one table.
//
//   qvbench [--levels 6,9] [--threads 2] [--min-seconds 1] FOLDER...
//
// Sizes count what a package stores: the packed block, or the file itself
// when packing does not make it smaller (both codecs alike). Packing runs on
// --threads threads, file by file as the builder does; "MB/s" is wall time on
// all threads, "MB/s/thr" is per thread from CPU time, which is steadier on a
// busy machine. Decoding runs on one thread and counts MB of output.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "package/block_format.h"
#include "package/block_packer.h"

#ifdef QV_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Corpus {
  std::string name;
  std::vector<Bytes> files;
  uint64_t bytes = 0;
};

bool LoadCorpus(const std::string& folder, Corpus* corpus) {
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) paths.push_back(it->path());
  }
  if (ec) {
    std::fprintf(stderr, "qvbench: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  std::sort(paths.begin(), paths.end());
  corpus->name = std::filesystem::path(folder).filename().string();
  if (corpus->name.empty()) corpus->name = folder;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) continue;  // empty entries store nothing
    corpus->bytes += data.size();
    corpus->files.push_back(std::move(data));
  }
  return true;
}

// One codec's results on one corpus.
struct Result {
  std::string codec;
  uint64_t stored = 0;       // bytes as a package stores them
  double packWall = 0;       // seconds on all threads
  double packCpu = 0;        // summed thread CPU seconds
  double decodeMBs = 0;      // MB of output per second, one thread
  bool decodeOk = true;
};

using PackFn = std::function<Bytes(const Bytes&)>;
using UnpackFn = std::function<bool(const Bytes& packed, Bytes* out)>;

// Packs every file on `threads` threads; packed[i] stays empty for files
// stored as they are.
void PackAll(const Corpus& corpus, const PackFn& pack, unsigned threads, std::vector<Bytes>* packed,
             Result* r) {
  packed->assign(corpus.files.size(), Bytes());
  std::atomic<size_t> next{0};
  std::vector<double> cpu(threads, 0);
  const double start = WallSeconds();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const double c0 = ThreadSeconds();
      for (size_t i; (i = next.fetch_add(1)) < corpus.files.size();) {
        Bytes block = pack(corpus.files[i]);
        if (block.size() < corpus.files[i].size()) (*packed)[i] = std::move(block);
      }
      cpu[t] = ThreadSeconds() - c0;
    });
  }
  for (auto& th : pool) th.join();
  r->packWall = WallSeconds() - start;
  for (double c : cpu) r->packCpu += c;
  for (size_t i = 0; i < corpus.files.size(); ++i) {
    r->stored += (*packed)[i].empty() ? corpus.files[i].size() : (*packed)[i].size();
  }
}

// Unpacks all packed files repeatedly for at least minSeconds of CPU time.
void DecodeAll(const Corpus& corpus, const std::vector<Bytes>& packed, const UnpackFn& unpack,
               double minSeconds, Result* r) {
  uint64_t outBytes = 0;
  std::vector<Bytes> areas(corpus.files.size());
  for (size_t i = 0; i < corpus.files.size(); ++i) {
    if (!packed[i].empty()) areas[i].resize(corpus.files[i].size() + 8);
  }
  for (size_t i = 0; i < corpus.files.size(); ++i) {  // once, checked
    if (packed[i].empty()) continue;
    if (!unpack(packed[i], &areas[i]) ||
        !std::equal(corpus.files[i].begin(), corpus.files[i].end(), areas[i].begin())) {
      r->decodeOk = false;
    }
  }
  const double c0 = ThreadSeconds();
  double spent = 0;
  do {
    for (size_t i = 0; i < corpus.files.size(); ++i) {
      if (packed[i].empty()) continue;
      unpack(packed[i], &areas[i]);
      outBytes += corpus.files[i].size();
    }
    spent = ThreadSeconds() - c0;
  } while (spent < minSeconds);
  r->decodeMBs = double(outBytes) / 1e6 / spent;
}

Result Measure(const Corpus& corpus, const std::string& codec, const PackFn& pack,
               const UnpackFn& unpack, unsigned threads, double minSeconds) {
  Result r;
  r.codec = codec;
  std::vector<Bytes> packed;
  PackAll(corpus, pack, threads, &packed, &r);
  DecodeAll(corpus, packed, unpack, minSeconds, &r);
  return r;
}

#ifdef QV_BENCH_ZLIB
Bytes ZlibPack(const Bytes& in) {
  uLongf size = compressBound(uLong(in.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, in.data(), uLong(in.size()), 9) != Z_OK) return Bytes();
  out.resize(size);
  return out;
}

bool ZlibUnpack(const Bytes& packed, Bytes* out) {
  uLongf size = uLongf(out->size());
  return uncompress(out->data(), &size, packed.data(), uLong(packed.size())) == Z_OK;
}
#endif

void PrintTable(const Corpus& corpus, const std::vector<Result>& results, unsigned threads) {
  const Result* reference = nullptr;
  for (const auto& r : results) {
    if (r.codec == "zlib -9") reference = &r;
  }
  const double mb = double(corpus.bytes) / 1e6;
  std::printf("\n%s: %zu files, %.1f MB\n", corpus.name.c_str(), corpus.files.size(), mb);
  std::printf("  %-10s %11s %7s %8s %9s %10s %9s %8s\n", "codec", "stored", "size", "vs zlib",
              "pack MB/s", "MB/s/thr", "unpack", "vs zlib");
  for (const auto& r : results) {
    char vsSize[16] = "-", vsDecode[16] = "-";
    if (reference != nullptr) {
      std::snprintf(vsSize, sizeof vsSize, "%.1f%%", 100.0 * double(r.stored) / double(reference->stored));
      std::snprintf(vsDecode, sizeof vsDecode, "%.2fx", r.decodeMBs / reference->decodeMBs);
    }
    std::printf("  %-10s %11llu %6.2f%% %8s %9.1f %10.1f %8.0f%s %8s\n", r.codec.c_str(),
                static_cast<unsigned long long>(r.stored), 100.0 * double(r.stored) / double(corpus.bytes),
                vsSize, mb / r.packWall, mb / r.packCpu, r.decodeMBs, r.decodeOk ? " " : "!", vsDecode);
  }
  std::printf("  (pack MB/s: wall time, ours on %u thread%s, zlib on 1; unpack: MB/s of output, 1 thread)\n",
              threads, threads == 1 ? "" : "s");
}

std::vector<int> ParseLevels(const char* text) {
  std::vector<int> levels;
  for (const char* p = text; *p != '\0';) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    levels.push_back(int(v));
    p = *end == ',' ? end + 1 : end;
  }
  return levels;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> levels = {6, 9};
  unsigned threads = 2;
  double minSeconds = 1.0;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--levels" && i + 1 < argc) {
      levels = ParseLevels(argv[++i]);
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = unsigned(std::max(1, std::atoi(argv[++i])));
    } else if (arg == "--min-seconds" && i + 1 < argc) {
      minSeconds = std::atof(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "usage: qvbench [--levels 6,9] [--threads 2] [--min-seconds 1] FOLDER...\n");
      return 2;
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.empty() || levels.empty()) {
    std::fprintf(stderr, "usage: qvbench [--levels 6,9] [--threads 2] [--min-seconds 1] FOLDER...\n");
    return 2;
  }
  bool allOk = true;
  for (const auto& folder : folders) {
    Corpus corpus;
    if (!LoadCorpus(folder, &corpus)) return 1;
    std::vector<Result> results;
    const UnpackFn ours = [](const Bytes& packed, Bytes* out) {
      return qv::UnpackBlock(packed.data(), packed.size(), out->data(), out->size()) != 0;
    };
    for (int level : levels) {
      const PackFn pack = [level](const Bytes& in) {
        return qv::PackBlock(in.data(), in.size(), qv::PackOptions{level});
      };
      results.push_back(Measure(corpus, "level " + std::to_string(level), pack, ours, threads, minSeconds));
    }
#ifdef QV_BENCH_ZLIB
    results.push_back(Measure(corpus, "zlib -9", ZlibPack, ZlibUnpack, 1, minSeconds));
#endif
    PrintTable(corpus, results, threads);
    for (const auto& r : results) allOk = allOk && r.decodeOk;
  }
  if (!allOk) {
    std::printf("\nqvbench: some files did not unpack to their contents (marked !)\n");
    return 1;
  }
  return 0;
}
