#include <gtest/gtest.h>

#include "AudioFrame.h"
#include "FramePool.h"

TEST(AudioFrame, StartsZeroedWithItsOwnBuffer) {
  AudioFrame frame(640);
  EXPECT_EQ(640, frame.len);
  EXPECT_EQ(320, frame.SampleCount());
  EXPECT_EQ(-1, frame.kind);
  EXPECT_EQ(0, frame.vad);
  for (int i = 0; i < 320; ++i) ASSERT_EQ(0, frame.data[i]);
  AudioFrame empty(0);
  EXPECT_EQ(nullptr, empty.data);
  EXPECT_EQ(0, empty.SampleCount());
}

// The capture callback hands callers a pointer to the frame, so its fields
// keep their order and places after the dispatch pointer.
TEST(AudioFrame, KeepsTheInterfaceLayout) {
  AudioFrame frame(640);
  const char* base = reinterpret_cast<const char*>(&frame);
  const auto at = [&](const void* field) { return static_cast<int>(static_cast<const char*>(field) - base); };
  const int p = static_cast<int>(sizeof(void*));
  EXPECT_EQ(p, at(&frame.seq));
  EXPECT_EQ(p + 4, at(&frame.time));
  EXPECT_EQ(p + 8, at(&frame.vad));
  EXPECT_EQ(p + 12, at(&frame.kind));
  EXPECT_EQ(p == 4 ? 20 : 24, at(&frame.data));
  EXPECT_EQ(p == 4 ? 24 : 32, at(&frame.len));
}

TEST(FramePool, QueuesDropsAndRecyclesFrames) {
  FramePool pool(3, 640);
  EXPECT_EQ(0, pool.Count());
  EXPECT_EQ(3, pool.FreeCount());
  EXPECT_EQ(0, pool.Push(nullptr, 1));
  EXPECT_EQ(0, pool.Remove(0));
  AudioFrame* frames[4];
  for (AudioFrame*& f : frames) f = new AudioFrame(640);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1, pool.Push(frames[i], 0));
  EXPECT_EQ(0, pool.Push(frames[3], 0));  // full, no dropping
  EXPECT_EQ(1, pool.Push(frames[3], 1));  // the oldest goes to the free list
  EXPECT_EQ(frames[1], pool.Get(0));
  EXPECT_EQ(frames[3], pool.Get(2));
  EXPECT_EQ(nullptr, pool.Get(3));
  EXPECT_EQ(nullptr, pool.Get(-1));
  EXPECT_EQ(4, pool.FreeCount());
  EXPECT_EQ(1, pool.Remove(1));
  EXPECT_EQ(frames[3], pool.Get(1));
  EXPECT_EQ(0, pool.Remove(5));
  // The free list gives its first frame; the pool frees what it still holds.
  AudioFrame* taken = pool.TakeFree();
  ASSERT_NE(nullptr, taken);
  delete taken;
}
