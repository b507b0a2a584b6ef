#include "ordered_packer.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "package/lzma_block_packer.h"
#include "source_tree.h"

namespace qv::build {
namespace {

struct Result {
  PackedJob packed;
  std::string error;
};

// One job's progress: the packer reports how far it is into its input; the
// display is told the bytes added since the last report. A file packed as
// it is, or by a packer without reports, counts when it is done.
class JobProgress : public PackProgress {
 public:
  explicit JobProgress(const std::function<void(uint64_t)>& bytesDone) : bytesDone_(bytesDone) {}
  void Consumed(uint64_t bytes) override {
    if (bytes <= reported_ || !bytesDone_) return;
    bytesDone_(bytes - reported_);
    reported_ = bytes;
  }

 private:
  const std::function<void(uint64_t)>& bytesDone_;
  uint64_t reported_ = 0;
};

bool JobBytes(const PackJob& job, std::vector<uint8_t>* bytes, std::string* error) {
  if (job.contents == nullptr) return ReadWholeFile(job.path, job.size, bytes, error);
  *bytes = *job.contents;
  return true;
}

bool PackFile(const PackJob& job, const PackOptions& options, StoredContents* stored, std::string* error,
              const std::function<void(uint64_t)>& bytesDone) {
  std::vector<uint8_t> bytes;
  if (!JobBytes(job, &bytes, error)) return false;
  JobProgress progress(bytesDone);
  PackOptions fileOptions = options;
  fileOptions.progress = &progress;
  if (options.method == PackMethod::kLzma) {
    fileOptions.filter = ChooseBranchFilter(Shown(job.path.filename()).c_str(), bytes.data(), bytes.size());
  }
  if (!PrepareContents(bytes.data(), bytes.size(), fileOptions, job.tryPacking, stored)) {
    *error = Shown(job.path) + ": a file of 2 GiB or more cannot go into a package";
    return false;
  }
  progress.Consumed(bytes.size());
  return true;
}

// A group's files read back to back and packed as one stream with the filter
// of its first file (the builder groups files of one filter together).
bool PackGroup(const PackJob& job, const PackOptions& options, PackedJob* packed, std::string* error,
               const std::function<void(uint64_t)>& bytesDone) {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> sizes;
  bytes.reserve(static_cast<size_t>(job.size));
  for (const PackJob& member : job.members) {
    std::vector<uint8_t> one;
    if (!JobBytes(member, &one, error)) return false;
    bytes.insert(bytes.end(), one.begin(), one.end());
    sizes.push_back(static_cast<uint32_t>(one.size()));
  }
  JobProgress progress(bytesDone);
  LzmaPackSettings settings{options.level, BranchFilter::kNone, &progress, options.slices};
  const PackJob& first = job.members.front();
  settings.filter = ChooseBranchFilter(Shown(first.path.filename()).c_str(), bytes.data(), sizes.front());
  std::vector<uint8_t> block = PackLzmaGroup(bytes.data(), bytes.size(), sizes, settings);
  if (!block.empty() && block.size() < bytes.size()) {
    packed->stored.bytes = std::move(block);
    packed->stored.unpackedSize = static_cast<uint32_t>(bytes.size());
    packed->stored.packed = true;
    packed->groupBlock = true;
    progress.Consumed(bytes.size());
    return true;
  }
  // One stream does not pay (packed data): each file goes on its own. Its
  // bytes were counted once already.
  for (const PackJob& member : job.members) {
    packed->members.emplace_back();
    if (!PackFile(member, options, &packed->members.back(), error, nullptr)) return false;
  }
  progress.Consumed(bytes.size());
  return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, uint64_t expectedSize, std::vector<uint8_t>* bytes,
                   std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = Shown(path) + ": cannot be read";
    return false;
  }
  bytes->resize(static_cast<size_t>(expectedSize));
  if (expectedSize > 0) in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(expectedSize));
  if (static_cast<uint64_t>(in.gcount()) != expectedSize && expectedSize > 0) {
    *error = Shown(path) + ": cannot be read completely, or it shrank while the package was built";
    return false;
  }
  if (in.peek() != std::char_traits<char>::eof()) {
    *error = Shown(path) + ": it grew while the package was built";
    return false;
  }
  return true;
}

bool PackInOrder(const std::vector<PackJob>& jobs, unsigned threads, const PackOptions& options,
                 const std::function<bool(size_t, PackedJob&)>& consume, std::string* error,
                 const std::function<void(uint64_t)>& bytesDone, const std::function<void(size_t)>& begun) {
  if (threads == 0) threads = 1;
  // The workers may run ahead of the writer by a few files however large they
  // are, and by more while the files ahead stay within a memory budget: with
  // a window of a few files, one large file kept the other cores idle through
  // the many small ones behind it.
  const size_t window = threads + 1;
  constexpr uint64_t kAheadBudget = uint64_t(32) << 20;
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0;          // the next job a worker takes
  size_t consumed = 0;      // jobs handed to `consume`
  uint64_t aheadBytes = 0;  // sizes of the jobs taken and not yet consumed
  bool stop = false;
  std::vector<std::optional<Result>> done(jobs.size());
  // Bytes of the jobs from each index on, and of those being packed. A job
  // is cut into slices only when it is more than a thread's share of what is
  // left: slices cost CPU time (each later slice first indexes the bytes
  // before it), which pays only when the other cores would otherwise wait
  // for this one job.
  uint64_t busyBytes = 0;
  std::vector<uint64_t> from(jobs.size() + 1, 0);
  for (size_t i = jobs.size(); i-- > 0;) from[i] = from[i + 1] + jobs[i].size;

  auto work = [&] {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] {
        return stop || next >= jobs.size() || next < consumed + window ||
               aheadBytes + jobs[next].size <= kAheadBudget;
      });
      if (stop || next >= jobs.size()) return;
      const size_t index = next++;
      aheadBytes += jobs[index].size;
      const bool sliced = jobs[index].size * threads > from[index] + busyBytes;
      busyBytes += jobs[index].size;
      lock.unlock();
      if (begun) begun(index);

      Result result;
      const PackJob& job = jobs[index];
      PackOptions jobOptions = options;
      if (!sliced) jobOptions.slices = 1;
      if (job.members.empty()) {
        PackFile(job, jobOptions, &result.packed.stored, &result.error, bytesDone);
      } else {
        PackGroup(job, jobOptions, &result.packed, &result.error, bytesDone);
      }
      lock.lock();
      busyBytes -= job.size;
      done[index] = std::move(result);
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  const unsigned count = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(jobs.size(), 1)));
  for (unsigned i = 0; i < count; ++i) workers.emplace_back(work);

  bool ok = true;
  for (size_t index = 0; index < jobs.size() && ok; ++index) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return done[index].has_value(); });
    Result result = std::move(*done[index]);
    done[index].reset();
    lock.unlock();
    if (!result.error.empty()) {
      *error = result.error;
      ok = false;
    } else if (!consume(index, result.packed)) {
      ok = false;
    }
    lock.lock();
    consumed = index + 1;
    aheadBytes -= jobs[index].size;
    if (!ok) stop = true;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    changed.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
  return ok;
}

}  // namespace qv::build
