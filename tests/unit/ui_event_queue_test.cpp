/*
 * Tests EventQueue, a first-in first-out queue of Event values with a fixed capacity, kCapacity.
 * Push reports false when the queue is full and keeps the earlier events, and Pop reports false
 * when it is empty. RemoveWindow drops the pending events of one window and keeps the order of the
 * rest. Clear empties the queue. In these Event literals, the second field is read back as window
 * and the third as control.
 */
#include "ui/window_services_events.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(EventQueue, TakesEventsOutInOrder) {
  EventQueue q;
  Event e;
  EXPECT_FALSE(q.Pop(&e));
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(q.Push(Event{13100, 1, i, 0}));
  EXPECT_EQ(q.Size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(q.Pop(&e));
    EXPECT_EQ(e.control, i);
  }
  EXPECT_TRUE(q.Empty());
  EXPECT_FALSE(q.Pop(&e));
}

TEST(EventQueue, KeepsOrderWhileReusingItsSpace) {
  EventQueue q;
  Event e;
  int next = 0, expected = 0;
  // Alternate bursts of pushes and pops so the queue compacts many times.
  for (int round = 0; round < 200; ++round) {
    // Each round pushes seven and pops five, so the queue grows by two per round while its front
    // keeps moving. The checks ensure compaction never reorders or loses events.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(q.Push(Event{16, next++, 0, 0}));
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(q.Pop(&e));
      ASSERT_EQ(e.window, expected++);
    }
  }
  while (q.Pop(&e)) ASSERT_EQ(e.window, expected++);
  EXPECT_EQ(expected, next);
}

TEST(EventQueue, DropsNewEventsWhenFullAndKeepsTheEarliest) {
  EventQueue q;
  for (size_t i = 0; i < EventQueue::kCapacity; ++i) ASSERT_TRUE(q.Push(Event{13100, 1, static_cast<int>(i), 0}));
  // A rejected push changes nothing; the first event pushed is still at the front.
  EXPECT_FALSE(q.Push(Event{16, 1, 0, 0}));
  EXPECT_EQ(q.Size(), EventQueue::kCapacity);
  Event e;
  ASSERT_TRUE(q.Pop(&e));
  EXPECT_EQ(e.control, 0);
  EXPECT_TRUE(q.Push(Event{16, 1, 0, 0}));  // room again
}

TEST(EventQueue, RemoveWindowDropsOnlyThatWindowsPendingEvents) {
  EventQueue q;
  Event e;
  q.Push(Event{13100, 2, 39, 0});
  // Events already popped are outside the queue, so RemoveWindow cannot affect them.
  ASSERT_TRUE(q.Pop(&e));  // already taken: unaffected
  q.Push(Event{13100, 1, 6, 0});
  q.Push(Event{16, 2, 0, 0});
  q.Push(Event{13100, 1, 7, 0});
  q.Push(Event{13100, 2, 38, 0});
  q.RemoveWindow(2);
  ASSERT_EQ(q.Size(), 2u);
  ASSERT_TRUE(q.Pop(&e));
  EXPECT_EQ(e.control, 6);
  ASSERT_TRUE(q.Pop(&e));
  EXPECT_EQ(e.control, 7);
  q.Push(Event{16, 3, 0, 0});
  q.Clear();
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace qv
