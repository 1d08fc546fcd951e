// The pointer queue: the order values come out in whatever way they went
// in, positions found by index and by value, and the list left sound (head
// and tail) after removals down to empty.
#include <gtest/gtest.h>

#include <vector>

#include "PtrQueue.h"

namespace {

int v[8];

// The values from head to tail, as indexes into v; walked back from the
// tail too, which must give the same list reversed.
std::vector<int> Contents(const CPtrQueue& q) {
  std::vector<int> forward, backward;
  for (CPtrQueue::POSITION p = q.GetHeadPosition(); p;)
    forward.push_back(int(static_cast<int*>(q.GetNext(p)) - v));
  for (CPtrQueue::POSITION p = q.GetTailPosition(); p;)
    backward.insert(backward.begin(), int(static_cast<int*>(q.GetPrev(p)) - v));
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(int(forward.size()), q.GetCount());
  return forward;
}

TEST(PtrQueue, InsertionsAndRemovalsKeepTheOrder) {
  CPtrQueue q(10);
  EXPECT_EQ(q.GetBlockSize(), 10);
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.RemoveHead(), nullptr);
  EXPECT_EQ(q.RemoveTail(), nullptr);
  q.AddTail(&v[1]);
  q.AddTail(&v[2]);
  q.AddHead(&v[0]);
  EXPECT_EQ(Contents(q), (std::vector<int>{0, 1, 2}));
  CPtrQueue::POSITION middle = q.FindIndex(1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(q.GetAt(middle), &v[1]);
  q.InsertBefore(middle, &v[3]);
  q.InsertAfter(middle, &v[4]);
  q.InsertAfter(q.GetTailPosition(), &v[5]);
  q.InsertBefore(nullptr, &v[6]);
  EXPECT_EQ(Contents(q), (std::vector<int>{6, 0, 3, 1, 4, 2, 5}));
  EXPECT_EQ(q.Find(&v[4]), q.FindIndex(4));
  EXPECT_EQ(q.Find(&v[0], q.FindIndex(2)), nullptr) << "searched from the third node on";
  EXPECT_EQ(q.Find(&v[7]), nullptr);
  EXPECT_EQ(q.FindIndex(7), nullptr);
  EXPECT_EQ(q.FindIndex(-1), nullptr);
  q.RemoveAt(middle);
  EXPECT_EQ(q.RemoveHead(), &v[6]);
  EXPECT_EQ(q.RemoveTail(), &v[5]);
  EXPECT_EQ(Contents(q), (std::vector<int>{0, 3, 4, 2}));

  CPtrQueue other;
  other.AddTail(&v[7]);
  other.AddTail(&v[1]);
  q.AddHeadList(other);
  q.AddTailList(other);
  EXPECT_EQ(Contents(q), (std::vector<int>{7, 1, 0, 3, 4, 2, 7, 1}));
  EXPECT_EQ(Contents(other), (std::vector<int>{7, 1}));

  // Down to empty from either end: head and tail go with the last node.
  while (q.GetCount() > 1) q.RemoveTail();
  q.RemoveAt(q.GetHeadPosition());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.GetHeadPosition(), nullptr);
  EXPECT_EQ(q.GetTailPosition(), nullptr);
  q.AddTail(&v[2]);
  EXPECT_EQ(Contents(q), (std::vector<int>{2}));
  q.RemoveAll();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.GetHead(), nullptr);
}

}  // namespace
