/*
 * Tests BufferQueue, a fixed pool of ByteBuffers that moves between a free list and a filled list.
 * PutFilledOrdered keeps the filled list sorted by tag across the 32-bit wrap and sends a buffer
 * with a duplicate tag back to the free list. The tests also cover counts, partial drains, timed
 * waits, and an abort that wakes waiters and stays set until cleared. ByteBuffer is checked for
 * growth on Assign and for keeping its tag.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "BufferQueue.h"

namespace {
// Takes every filled buffer without waiting to read the tags in queue order, then puts them back
// in the order taken, which leaves the queue's order intact.
std::vector<uint32_t> FilledTags(BufferQueue& q) {
  std::vector<uint32_t> tags;
  std::vector<ByteBuffer*> taken;
  while (ByteBuffer* b = q.GetFilled(0)) {
    tags.push_back(b->Tag());
    taken.push_back(b);
  }
  for (ByteBuffer* b : taken) q.PutFilled(b);
  return tags;
}

// PutFilledOrdered returns 1 when the buffer was placed and 0 when it was refused.
void PutTagged(BufferQueue& q, uint32_t tag, int expected) {
  ByteBuffer* b = q.GetFree(0);
  ASSERT_NE(nullptr, b);
  b->SetTag(tag);
  EXPECT_EQ(expected, q.PutFilledOrdered(b));
}
}  // namespace

TEST(BufferQueue, OrdersByTagAcrossTheWrapAndRefusesDuplicates) {
  struct Case {
    std::vector<uint32_t> tags;
    std::vector<uint32_t> order;
  } cases[] = {
      {{10, 12, 11}, {10, 11, 12}},
      {{4294967295u, 1}, {4294967295u, 1}},
      {{1, 4294967295u}, {4294967295u, 1}},
      {{5, 100, 6}, {100, 5, 6}},  // more than 2N apart: 100 counts as from before a wrap
  };
  for (const Case& c : cases) {
    // The queue has four buffers of 16 bytes each.
    BufferQueue q(4, 16);
    for (uint32_t tag : c.tags) PutTagged(q, tag, 1);
    EXPECT_EQ(c.order, FilledTags(q));
  }
  BufferQueue q(4, 16);
  PutTagged(q, 10, 1);
  PutTagged(q, 11, 1);
  PutTagged(q, 11, 0);  // duplicate: back to the free list
  EXPECT_EQ(2, q.FilledCount());
  EXPECT_EQ(2, q.FreeCount());
  EXPECT_EQ(0, q.PutFilledOrdered(nullptr));
}

TEST(BufferQueue, CountsDrainsAndReportsTags) {
  BufferQueue q(4, 16);
  uint32_t tag = 0;
  EXPECT_FALSE(q.FirstFilledTag(&tag));
  for (uint32_t t : {3u, 4u, 5u}) PutTagged(q, t, 1);
  // Three of four buffers are filled, which gives 75.
  EXPECT_EQ(75, q.FillPercent());
  EXPECT_TRUE(q.FirstFilledTag(&tag));
  EXPECT_EQ(3u, tag);
  EXPECT_EQ(2, q.CountFilledInRange(4, 9));
  EXPECT_EQ(0, q.CountFilledInRange(0, 2));
  q.Drain(1, 1);  // from the back
  EXPECT_EQ((std::vector<uint32_t>{3, 4}), FilledTags(q));
  q.Drain(9, 0);
  EXPECT_EQ(0, q.FilledCount());
  EXPECT_EQ(4, q.FreeCount());
  EXPECT_EQ(0, BufferQueue(0, 16).FillPercent());
}

TEST(BufferQueue, WaitsTimeOutAndAbortWakesThem) {
  BufferQueue q(1, 16);
  // Nothing is filled yet, so the 10 ms wait ends with null; the same happens to GetFree once the
  // only buffer is out.
  EXPECT_EQ(nullptr, q.GetFilled(10));
  ByteBuffer* b = q.GetFree(10);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(nullptr, q.GetFree(10));
  // The abort from another thread ends the 5000 ms wait early with null.
  std::thread waker([&] { q.Abort(); });
  EXPECT_EQ(nullptr, q.GetFilled(5000));
  waker.join();
  q.PutFilled(b);
  EXPECT_EQ(nullptr, q.GetFilled(0));  // still aborted
  q.ClearAbort();
  // After ClearAbort, the buffer filled above is taken and returned to the free list.
  std::thread producer([&] { q.PutFree(q.GetFilled(5000)); });
  producer.join();
  EXPECT_EQ(1, q.FreeCount());
}

TEST(ByteBuffer, ReservesAssignsAndKeepsItsTag) {
  ByteBuffer b(4);
  EXPECT_EQ(4, b.Capacity());
  const char text[] = "0123456789";
  EXPECT_TRUE(b.Assign(text, 10));
  EXPECT_EQ(10, b.Size());
  // Assign grows the capacity from 4 to at least the 10 bytes given.
  EXPECT_GE(b.Capacity(), 10);
  EXPECT_EQ('9', b.Data(10)[9]);
  EXPECT_TRUE(b.Reserve(0));
  EXPECT_FALSE(b.Assign(nullptr, 3));
  EXPECT_FALSE(b.Assign(text, -1));
  b.SetTag(77);
  EXPECT_EQ(77u, b.Tag());
}
