#pragma once
// The toolkit's event queue: window procedures append events as the user
// works the controls, and WaitEvent / PollEvent take them out in order.
#include <cstddef>
#include <vector>

namespace qv {

struct Event {
  int code = 0;     // kEventControl, kEventCloseRequest
  int window = 0;   // number of the window the event belongs to
  int control = 0;  // control number, 0 for window events
  int kind = 0;     // kKindClicked, kKindFocusGained, kKindFocusLost
};

class EventQueue {
 public:
  // A queue that nobody empties (a loop that neither waits nor polls) keeps
  // at most this many events; later ones are dropped, the earliest are kept.
  static constexpr size_t kCapacity = 4096;

  // false when the event was dropped because the queue is full.
  bool Push(const Event& event);
  // false when the queue is empty.
  bool Pop(Event* event);
  bool Empty() const { return head_ == items_.size(); }
  size_t Size() const { return items_.size() - head_; }
  // Drops the events of one window (when it closes, nobody asks for them).
  void RemoveWindow(int window);
  void Clear();

 private:
  std::vector<Event> items_;
  size_t head_ = 0;
};

}  // namespace qv
