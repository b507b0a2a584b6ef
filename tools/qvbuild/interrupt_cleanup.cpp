#include "interrupt_cleanup.h"

#include <algorithm>
#include <atomic>

namespace qv::build {
namespace {

using Char = std::filesystem::path::value_type;
constexpr size_t kLongestPath = 4096;  // characters, the zero included

// The handler reads these without a lock, at any moment, so they live in
// static storage and a slot is never used twice: its name cannot change
// under a handler that is reading it. A run registers no more than a few.
struct Slot {
  Char path[kLongestPath];
  std::atomic<bool> published{false};
};
Slot slots[kPartialFileSlots];
std::atomic<size_t> nextSlot{0};

}  // namespace

int RegisterPartialFile(const std::filesystem::path& path) {
  const auto& text = path.native();
  if (text.size() >= kLongestPath) return -1;
  const size_t index = nextSlot.fetch_add(1);
  if (index >= kPartialFileSlots) return -1;
  Slot& slot = slots[index];
  std::copy(text.begin(), text.end(), slot.path);
  slot.path[text.size()] = 0;
  slot.published.store(true);
  return static_cast<int>(index);
}

void UnregisterPartialFile(int slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < kPartialFileSlots) slots[slot].published.store(false);
}

const Char* PartialFileAt(size_t slot) {
  return slot < kPartialFileSlots && slots[slot].published.load() ? slots[slot].path : nullptr;
}

}  // namespace qv::build
