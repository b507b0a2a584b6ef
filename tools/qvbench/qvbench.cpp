// qvbench: packs and unpacks every file of the given folders with the block
// codec, and with zlib level 9 (what gzip -9 does), and prints one table.
//
//   qvbench [--levels 6,9] [--threads 2] [--min-seconds 1] [--census] FOLDER...
//   qvbench [--min-seconds 1] --decode-package PACKAGE
//
// --census adds, for the highest level, where the blocks' bits go (by kind of
// code), what the literals would take under a Huffman code made for each
// file, and what zlib -9 makes with its fixed codes instead of codes made
// for the data: together these show how much of deflate's edge is its
// entropy coding rather than its matches.
//
// Sizes count what a package stores: the packed block, or the file itself
// when packing does not make it smaller (both codecs alike). Packing runs on
// --threads threads, file by file as the builder does; "MB/s" is wall time on
// all threads, "MB/s/thr" is per thread from CPU time, which is steadier on a
// busy machine. Decoding runs on one thread and counts MB of output per CPU
// second: the best of several rounds that take the codecs in turn.
//
// --decode-package times the LZMA decoding of a package that qvbuild made
// (lzma_decode_bench.h): CPU seconds of the fastest pass over all its blocks
// and MB of unpacked output per CPU second, to set beside xz -d.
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

#include "bench_clock.h"
#include "lzma_decode_bench.h"
#include "package/block_format.h"
#include "package/block_packer.h"
#include "stream_census.h"

#ifdef QV_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

using qv::bench::ThreadSeconds;
using qv::bench::WallSeconds;
using Bytes = std::vector<uint8_t>;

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

// One codec's packed files and decoder, with the output areas to decode into.
struct DecodeJob {
  std::vector<Bytes> packed;
  std::vector<Bytes> areas;
  UnpackFn unpack;
};

// Unpacks every packed file once and checks it against the original.
bool CheckDecode(const Corpus& corpus, DecodeJob& job) {
  bool ok = true;
  job.areas.assign(corpus.files.size(), Bytes());
  for (size_t i = 0; i < corpus.files.size(); ++i) {
    if (job.packed[i].empty()) continue;
    job.areas[i].resize(corpus.files[i].size() + 8);
    if (!job.unpack(job.packed[i], &job.areas[i]) ||
        !std::equal(corpus.files[i].begin(), corpus.files[i].end(), job.areas[i].begin())) {
      ok = false;
    }
  }
  return ok;
}

// One round: unpacks all packed files repeatedly for at least `seconds` of
// CPU time; returns MB of output per CPU second.
double DecodeRound(const Corpus& corpus, DecodeJob& job, double seconds) {
  uint64_t outBytes = 0;
  const double c0 = ThreadSeconds();
  double spent = 0;
  do {
    for (size_t i = 0; i < corpus.files.size(); ++i) {
      if (job.packed[i].empty()) continue;
      job.unpack(job.packed[i], &job.areas[i]);
      outBytes += corpus.files[i].size();
    }
    spent = ThreadSeconds() - c0;
  } while (spent < seconds);
  return double(outBytes) / 1e6 / spent;
}

// Decoding speed of every codec: rounds that take the codecs in turn, each
// codec keeping its best round, so that a busy moment of a shared machine
// weighs on all codecs alike instead of deciding the figure.
constexpr int kDecodeRounds = 5;

void MeasureDecoding(const Corpus& corpus, std::vector<DecodeJob>& jobs, double minSeconds,
                     std::vector<Result>* results) {
  for (size_t k = 0; k < jobs.size(); ++k) (*results)[k].decodeOk = CheckDecode(corpus, jobs[k]);
  for (int round = 0; round < kDecodeRounds; ++round) {
    for (size_t k = 0; k < jobs.size(); ++k) {
      const double mbs = DecodeRound(corpus, jobs[k], minSeconds / kDecodeRounds);
      (*results)[k].decodeMBs = std::max((*results)[k].decodeMBs, mbs);
    }
  }
}

#ifdef QV_BENCH_ZLIB
Bytes ZlibPack(const Bytes& in) {
  uLongf size = compressBound(uLong(in.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, in.data(), uLong(in.size()), 9) != Z_OK) return Bytes();
  out.resize(size);
  return out;
}

// Deflate level 9 with the fixed codes of the format: the same kind of match
// search as gzip -9, but no codes made for the data.
Bytes ZlibPackFixedCodes(const Bytes& in) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_FIXED) != Z_OK) return Bytes();
  Bytes out(deflateBound(&z, uLong(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return status == Z_STREAM_END ? out : Bytes();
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

// Stored bytes of a codec over the corpus: a file counts with its packed size
// when packing makes it smaller, else with its own size.
uint64_t StoredBytes(const Corpus& corpus, const PackFn& pack) {
  uint64_t stored = 0;
  for (const Bytes& file : corpus.files) stored += std::min(file.size(), pack(file).size());
  return stored;
}

// Where the bits of the blocks at `level` go, and what an entropy-coded
// literal would save. One thread; the census is for understanding, not speed.
bool PrintCensus(const Corpus& corpus, int level) {
  using qv::bench::StreamCensus;
  StreamCensus total;
  uint64_t stored = 0, huffmanLiteralBits = 0, tableBits = 0, plainLiteralFieldBits = 0;
  uint64_t entropyCoded = 0;  // bytes of the same parse with entropy-coded symbols
  bool ok = true;
  for (const Bytes& file : corpus.files) {
    const Bytes block = qv::PackBlock(file.data(), file.size(), qv::PackOptions{level});
    if (block.size() >= file.size()) {
      stored += file.size();
      entropyCoded += file.size();
      continue;
    }
    stored += block.size();
    StreamCensus one;
    Bytes rebuilt;
    if (!qv::bench::CountStream(block.data(), block.size(), &one, &rebuilt) || rebuilt != file) ok = false;
    for (size_t k = 0; k < one.kinds.size(); ++k) {
      total.kinds[k].codes += one.kinds[k].codes;
      total.kinds[k].bits += one.kinds[k].bits;
      total.kinds[k].bytes += one.kinds[k].bytes;
    }
    total.headerAndPadBits += one.headerAndPadBits;
    const auto& lit = one.kinds[qv::bench::kLiteralCode];
    plainLiteralFieldBits += lit.bits - lit.codes;  // without the 1-bit prefix
    huffmanLiteralBits += qv::bench::HuffmanBits(one.literalHistogram.data(), one.literalHistogram.size());
    tableBits += qv::bench::TableBits(one.literalHistogram.data(), one.literalHistogram.size());
    const uint64_t symbolBits =
        qv::bench::HuffmanBits(one.mainHistogram.data(), one.mainHistogram.size()) +
        qv::bench::TableBits(one.mainHistogram.data(), one.mainHistogram.size()) +
        qv::bench::HuffmanBits(one.offsetHistogram.data(), one.offsetHistogram.size()) +
        qv::bench::TableBits(one.offsetHistogram.data(), one.offsetHistogram.size()) + one.extraBits;
    // A file keeps the smaller of the two, as with stored files.
    entropyCoded += std::min<uint64_t>(block.size(), qv::kBlockHeaderSize + (symbolBits + 7) / 8);
  }
  static const char* const kNames[] = {"literal",      "zero/near byte", "short match", "match",
                                       "repeat match", "raw run",        "control"};
  uint64_t streamBits = total.headerAndPadBits;
  for (const auto& k : total.kinds) streamBits += k.bits;
  std::printf("\n%s: where the level %d blocks' bits go (files stored as they are left out)\n",
              corpus.name.c_str(), level);
  std::printf("  %-15s %11s %8s %10s %8s %9s\n", "code", "codes", "bits", "bits/code", "bytes", "bits/byte");
  for (size_t k = 0; k < total.kinds.size(); ++k) {
    const auto& c = total.kinds[k];
    if (c.codes == 0) continue;
    std::printf("  %-15s %11llu %7.1f%% %10.2f %7.1f%% %9.2f\n", kNames[k],
                static_cast<unsigned long long>(c.codes), 100.0 * double(c.bits) / double(streamBits),
                double(c.bits) / double(c.codes), 100.0 * double(c.bytes) / double(corpus.bytes),
                c.bytes ? double(c.bits) / double(c.bytes) : 0.0);
  }
  std::printf("  %-15s %11s %7.1f%%\n", "header, padding", "", 100.0 * double(total.headerAndPadBits) / double(streamBits));
  const auto& lit = total.kinds[qv::bench::kLiteralCode];
  const uint64_t saved = plainLiteralFieldBits - std::min(plainLiteralFieldBits, huffmanLiteralBits + tableBits);
  const uint64_t withHuffman = stored - saved / 8;
  std::printf("  literal fields: %.2f bits each as sent; a Huffman code per file: %.2f bits each (+ table %.2f)\n",
              double(plainLiteralFieldBits) / double(lit.codes), double(huffmanLiteralBits) / double(lit.codes),
              double(tableBits) / double(lit.codes));
#ifdef QV_BENCH_ZLIB
  const uint64_t zlibDynamic = StoredBytes(corpus, ZlibPack);
  const uint64_t zlibFixed = StoredBytes(corpus, ZlibPackFixedCodes);
  std::printf("  stored: level %d %llu (%.1f%% of zlib -9); with Huffman-coded literals about %llu (%.1f%% of zlib -9)\n",
              level, static_cast<unsigned long long>(stored), 100.0 * double(stored) / double(zlibDynamic),
              static_cast<unsigned long long>(withHuffman), 100.0 * double(withHuffman) / double(zlibDynamic));
  std::printf("  the same parse with entropy-coded symbols (deflate-like alphabets, a table per file): about %llu (%.1f%% of zlib -9)\n",
              static_cast<unsigned long long>(entropyCoded), 100.0 * double(entropyCoded) / double(zlibDynamic));
  std::printf("  zlib -9 %llu; zlib -9 with its fixed codes %llu (%.1f%% of zlib -9)\n",
              static_cast<unsigned long long>(zlibDynamic), static_cast<unsigned long long>(zlibFixed),
              100.0 * double(zlibFixed) / double(zlibDynamic));
#else
  std::printf("  stored: level %d %llu; with Huffman-coded literals about %llu; entropy-coded symbols about %llu\n",
              level, static_cast<unsigned long long>(stored), static_cast<unsigned long long>(withHuffman),
              static_cast<unsigned long long>(entropyCoded));
#endif
  if (!ok) std::printf("  (some blocks could not be walked to their files' bytes: the census is incomplete)\n");
  return ok;
}

// Prints the LZMA decoding figures of a package; false when it cannot be
// read or a block is damaged.
bool PrintLzmaDecoding(const std::string& path, double minSeconds) {
  qv::bench::LzmaDecodeFigures f;
  if (!qv::bench::MeasureLzmaDecoding(path, minSeconds, &f)) {
    std::fprintf(stderr, "qvbench: %s: %s\n", path.c_str(), f.problem.c_str());
    return false;
  }
  std::printf("LZMA decoding of %s: %zu group(s) and %zu single-file block(s), %llu bytes unpacked", path.c_str(),
              f.groups, f.files, static_cast<unsigned long long>(f.decodedBytes));
  std::printf(" (not decoded: %llu bytes stored as they are, %llu in other blocks)\n",
              static_cast<unsigned long long>(f.plainBytes), static_cast<unsigned long long>(f.otherBytes));
  const double mbs = f.cpuSeconds > 0 ? double(f.decodedBytes) / 1e6 / f.cpuSeconds : 0;
  std::printf("  fastest pass: cpu %.3f s, wall %.3f s, %.1f MB/s of output per CPU second%s\n", f.cpuSeconds,
              f.wallSeconds, mbs, f.sound ? "" : " (DAMAGED: some blocks did not decode to their checksums)");
  return f.sound;
}

constexpr char kUsage[] =
    "usage: qvbench [--levels 6,9] [--threads 2] [--min-seconds 1] [--census] [--decode-package PACKAGE] "
    "[FOLDER...]\n";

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
  bool census = false;
  std::string decodePackage;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--levels" && i + 1 < argc) {
      levels = ParseLevels(argv[++i]);
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = unsigned(std::max(1, std::atoi(argv[++i])));
    } else if (arg == "--min-seconds" && i + 1 < argc) {
      minSeconds = std::atof(argv[++i]);
    } else if (arg == "--census") {
      census = true;
    } else if (arg == "--decode-package" && i + 1 < argc) {
      decodePackage = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      folders.push_back(arg);
    }
  }
  if (!decodePackage.empty() && folders.empty()) return PrintLzmaDecoding(decodePackage, minSeconds) ? 0 : 1;
  if (folders.empty() || levels.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  bool allOk = true;
  for (const auto& folder : folders) {
    Corpus corpus;
    if (!LoadCorpus(folder, &corpus)) return 1;
    std::vector<Result> results;
    std::vector<DecodeJob> jobs;
    auto pack = [&](const std::string& codec, const PackFn& fn, const UnpackFn& unpack, unsigned packThreads) {
      Result r;
      r.codec = codec;
      DecodeJob job;
      job.unpack = unpack;
      PackAll(corpus, fn, packThreads, &job.packed, &r);
      results.push_back(r);
      jobs.push_back(std::move(job));
    };
    const UnpackFn ours = [](const Bytes& packed, Bytes* out) {
      return qv::UnpackBlock(packed.data(), packed.size(), out->data(), out->size()) != 0;
    };
    for (int level : levels) {
      const PackFn packLevel = [level](const Bytes& in) {
        return qv::PackBlock(in.data(), in.size(), qv::PackOptions{level});
      };
      pack("level " + std::to_string(level), packLevel, ours, threads);
    }
#ifdef QV_BENCH_ZLIB
    pack("zlib -9", ZlibPack, ZlibUnpack, 1);
#endif
    MeasureDecoding(corpus, jobs, minSeconds, &results);
    PrintTable(corpus, results, threads);
    if (census) allOk = PrintCensus(corpus, *std::max_element(levels.begin(), levels.end())) && allOk;
    for (const auto& r : results) allOk = allOk && r.decodeOk;
  }
  if (!decodePackage.empty()) allOk = PrintLzmaDecoding(decodePackage, minSeconds) && allOk;
  if (!allOk) {
    std::printf("\nqvbench: some files did not unpack to their contents (marked !)\n");
    return 1;
  }
  return 0;
}
