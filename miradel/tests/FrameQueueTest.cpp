// Frame buffers and the producer/consumer frame queue.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "common/FrameQueue.h"

namespace {

// Prepare(n) keeps both storage and bytes when n fits the current capacity. It grows capacity to
// exactly n otherwise, and never changes Length. Assign sets capacity and length together when the
// data is larger.
TEST(FrameBuffer, PrepareGrowsAndDiscardsOrKeepsContents) {
  CFrameBuffer b(8);
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(b.Assign(bytes, 8));
  EXPECT_EQ(8u, b.Length());
  uint8_t* same = b.Prepare(4);
  ASSERT_EQ(b.Data(), same);
  EXPECT_EQ(0, memcmp(same, bytes, 8));  // smaller: capacity and contents kept
  EXPECT_EQ(8u, b.Capacity());
  uint8_t* grown = b.Prepare(100);
  ASSERT_NE(nullptr, grown);
  EXPECT_EQ(100u, b.Capacity());
  EXPECT_EQ(8u, b.Length());  // the length is the owner's
  std::vector<uint8_t> big(300, 9);
  ASSERT_TRUE(b.Assign(big.data(), 300));
  EXPECT_EQ(300u, b.Capacity());
  EXPECT_EQ(300u, b.Length());
}

// With one buffer, TakeFree(0) returns at once with null while the consumer holds the buffer.
// AllFree becomes true only after ReturnFree.
TEST(FrameQueue, OneBufferDropsTheSecondFrameUntilItIsReturned) {
  CFrameQueue q(1, 16);
  EXPECT_TRUE(q.AllFree());
  CFrameBuffer* first = q.TakeFree(0);
  ASSERT_NE(nullptr, first);
  q.PutFilled(first);
  EXPECT_FALSE(q.AllFree());
  CFrameBuffer* consumed = q.TakeFilled(0);
  ASSERT_EQ(first, consumed);
  EXPECT_EQ(nullptr, q.TakeFree(0));  // the consumer still holds it: drop
  EXPECT_FALSE(q.AllFree());
  q.ReturnFree(consumed);
  EXPECT_TRUE(q.AllFree());
  EXPECT_EQ(first, q.TakeFree(0));
}

// With three filled frames waiting, SignalStop makes both Take calls return null at once, even
// with an infinite wait. ResetStop brings the frames back first in, first out. An empty queue then
// times out after 10.
TEST(FrameQueue, StopHasPriorityOverWaitingFramesWhichSurviveAReset) {
  CFrameQueue q(3, 4);
  for (uint8_t k = 0; k < 3; ++k) {
    CFrameBuffer* b = q.TakeFree(0);
    ASSERT_NE(nullptr, b);
    b->Assign(&k, 1);
    q.PutFilled(b);
  }
  q.SignalStop();
  EXPECT_EQ(nullptr, q.TakeFilled(CFrameQueue::kInfinite));
  EXPECT_EQ(nullptr, q.TakeFree(0));
  q.ResetStop();
  for (uint8_t k = 0; k < 3; ++k) {
    CFrameBuffer* b = q.TakeFilled(CFrameQueue::kInfinite);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(k, b->Data()[0]);  // arrival order
    q.ReturnFree(b);
  }
  EXPECT_EQ(nullptr, q.TakeFilled(10));  // time-out
}

// The producer retries TakeFree(5) up to 2000 times to send 200 numbered frames. Stop would return
// null ahead of waiting frames, so the loop below first proves the consumer has returned all four
// buffers.
TEST(FrameQueue, ConsumerReceivesFramesInOrderAndIsReleasedByStop) {
  CFrameQueue q(4, 8);
  std::vector<int> seen;
  std::thread consumer([&] {
    while (CFrameBuffer* b = q.TakeFilled(CFrameQueue::kInfinite)) {
      int v;
      memcpy(&v, b->Data(), sizeof v);
      seen.push_back(v);
      q.ReturnFree(b);
    }
  });
  int sent = 0;
  for (int k = 0; k < 2000 && sent < 200; ++k) {
    CFrameBuffer* b = q.TakeFree(5);
    if (!b) continue;
    uint8_t* p = b->Prepare(sizeof sent);
    memcpy(p, &sent, sizeof sent);
    b->SetLength(sizeof sent);
    q.PutFilled(b);
    ++sent;
  }
  while (true) {  // wait until the consumer has drained (bounded by the sends)
    CFrameBuffer* all[4];
    int n = 0;
    while (n < 4 && (all[n] = q.TakeFree(50)) != nullptr) ++n;
    for (int i = 0; i < n; ++i) q.ReturnFree(all[i]);
    if (n == 4) break;
  }
  q.SignalStop();
  consumer.join();
  ASSERT_EQ(200, sent);
  ASSERT_EQ(200u, seen.size());
  for (int i = 0; i < 200; ++i) EXPECT_EQ(i, seen[i]);
}

}  // namespace
