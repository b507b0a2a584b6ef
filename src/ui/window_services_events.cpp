/*
 * Keeps pending events in one vector with a head index. Pop advances the head instead of erasing,
 * and Push reuses the space of taken events before appending.
 */
#include "ui/window_services_events.h"

#include <algorithm>

namespace qv {

bool EventQueue::Push(const Event& event) {
  if (Size() >= kCapacity) return false;
  // Reuse the space of taken events before growing.
  if (head_ > 0 && head_ == items_.size()) {
    items_.clear();
    head_ = 0;
  } else if (head_ >= 64 && head_ * 2 >= items_.size()) {
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  items_.push_back(event);
  return true;
}

bool EventQueue::Pop(Event* event) {
  if (Empty()) return false;
  *event = items_[head_++];
  return true;
}

void EventQueue::RemoveWindow(int window) {
  // Only events not yet taken are searched, so head_ stays valid.
  items_.erase(std::remove_if(items_.begin() + static_cast<std::ptrdiff_t>(head_), items_.end(),
                              [window](const Event& e) { return e.window == window; }),
               items_.end());
}

void EventQueue::Clear() {
  items_.clear();
  head_ = 0;
}

}  // namespace qv
