#include "interrupt_cleanup.h"

#include <algorithm>
#include <atomic>

namespace qv::build {
namespace {

using Char = std::filesystem::path::value_type;

// The handler reads these without a lock. A registered name is never freed:
// the handler may be reading it on another thread at the moment it is
// unregistered, and a build registers no more than a few.
std::atomic<const Char*> slots[kPartialFileSlots];

}  // namespace

int RegisterPartialFile(const std::filesystem::path& path) {
  const auto& text = path.native();
  Char* copy = new Char[text.size() + 1];
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  for (size_t i = 0; i < kPartialFileSlots; ++i) {
    const Char* expected = nullptr;
    if (slots[i].compare_exchange_strong(expected, copy)) return static_cast<int>(i);
  }
  delete[] copy;
  return -1;
}

void UnregisterPartialFile(int slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < kPartialFileSlots) slots[slot].store(nullptr);
}

const Char* PartialFileAt(size_t slot) { return slot < kPartialFileSlots ? slots[slot].load() : nullptr; }

}  // namespace qv::build
