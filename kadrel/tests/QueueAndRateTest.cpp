// The packet queue between the capture worker and the send thread, and the
// rate control's table and windows on a clock the test moves.
#include "PacketQueue.h"
#include "VideoRateControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(PacketQueueTest, BuffersMoveBetweenFreeAndFilledUntilTheStopSignal) {
  // Five buffers in all.
  PacketQueue queue(5, 0);
  std::vector<PacketBuffer*> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(queue.TakeFree(0));
  for (PacketBuffer* b : taken) ASSERT_NE(nullptr, b);
  // With all five taken, a 10 ms wait returns null instead of blocking.
  EXPECT_EQ(nullptr, queue.TakeFree(10));  // all five are out
  for (int i = 0; i < 5; ++i) {
    uint8_t tag = static_cast<uint8_t>(i);
    ASSERT_TRUE(taken[i]->SetContent(&tag, 1, nullptr, 0));
    queue.PutFilled(taken[i]);
  }
  // A null filled buffer is ignored and does not raise the count.
  queue.PutFilled(nullptr);  // ignored
  EXPECT_EQ(5, queue.FilledCount());
  PacketBuffer* oldest = queue.TakeFilled(0);
  ASSERT_NE(nullptr, oldest);
  EXPECT_EQ(0, oldest->Data()[0]);
  queue.ReturnFree(oldest);
  // Of the four still filled (1 to 4), dropping one from the newest end removes 4, leaving 1, 2
  // and 3.
  EXPECT_EQ(1, queue.DropFilled(1, true));  // the newest (4) goes
  EXPECT_EQ(3, queue.FilledCount());
  EXPECT_EQ(1, queue.TakeFilled(0)->Data()[0]);
  queue.SignalStop();
  // Once stopped, takes return null at once even though the wait is long and buffers are free.
  EXPECT_EQ(nullptr, queue.TakeFree(1000));  // at once, with buffers free
  EXPECT_EQ(nullptr, queue.TakeFilled(1000));
  // While stopped, nothing is dropped.
  EXPECT_EQ(0, queue.DropFilled(5, false));
  queue.ClearStop();
  // After ClearStop the two left (2 and 3) are dropped; the one taken above is not back in the
  // queue.
  EXPECT_EQ(2, queue.DropFilled(5, false));
  EXPECT_EQ(0, queue.FilledCount());
}

TEST(PacketQueueTest, TheStopSignalWakesAWaitingTakeAtOnce) {
  PacketQueue queue(5, 0);
  auto start = std::chrono::steady_clock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.SignalStop();
  });
  // Waits up to 20 s, but the stop 50 ms in must end the wait well under the 10 s bound checked
  // below.
  EXPECT_EQ(nullptr, queue.TakeFilled(20000));
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(PacketQueueTest, ABufferGrowsToItsContentAndKeepsIt) {
  PacketBuffer buffer;
  uint8_t head[12] = {0x80, 102};
  std::vector<uint8_t> body(70000, 7);
  ASSERT_TRUE(buffer.SetContent(head, 12, body.data(), 70000));
  EXPECT_EQ(70012, buffer.Length());
  // Capacity grows to exactly the 12 + 70000 bytes of content.
  EXPECT_EQ(70012u, buffer.Capacity());
  EXPECT_EQ(102, buffer.Data()[1]);
  EXPECT_EQ(7, buffer.Data()[70011]);
  ASSERT_TRUE(buffer.SetContent(head, 12, body.data(), 10));
  EXPECT_EQ(22, buffer.Length());
  // A shorter content sets the length to 22 but keeps the larger allocation.
  EXPECT_EQ(70012u, buffer.Capacity());
}

TEST(VideoRateControlTest, TargetsPickBitRateFrameRateAndQualityFromTheTable) {
  struct {
    int target, bitRate, frameRate, quality;
  } cases[] = {
      {1536000, 1228800, 20, 78}, {1535999, 1228799, 20, 76}, {1024000, 819200, 20, 76},
      {768000, 614400, 20, 72},   {563200, 450560, 18, 68},   {512000, 409600, 18, 68},
      {460800, 368640, 15, 68},   {256000, 204800, 12, 68},   {128000, 102400, 8, 68},
      {64000, 51200, 5, 68},      {32000, 25600, 3, 64},      {20000, 16000, 2, 60},
      {15000, 12000, 2, 56},      {10000, 8000, 1, 52},       {1250, 1000, 1, 48},
      {1200, 1000, 1, 48},        {0, 1000, 1, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // The fifth field is the encoder index, which must come through unchanged.
    VIDEO_CAPENC_PARAM p = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0};
    VideoRateControl::ApplyTarget(c.target, &p);
    EXPECT_EQ(c.bitRate, p.nBitRate);
    EXPECT_EQ(c.frameRate, p.nFrameRate);
    EXPECT_EQ(c.frameRate, p.nKeyInterval);
    EXPECT_EQ(c.quality, p.nQuality);
    EXPECT_EQ(5, p.nEncoderIndex);  // the others stay
    EXPECT_EQ(0, p.nRateControl);
  }
}

// Feeds windows of 5 s in which the encoder made rate bits/s, in 10 frames.
int FeedWindows(VideoRateControl* control, uint32_t* now, int64_t rate, int windows) {
  int changes = 0;
  // For 600000 bits/s, each frame is 600000 * 5 / 8 / 10 = 37500 bytes, so ten frames 500 ms apart
  // carry 3000000 bits in 5 s.
  const int frameBytes = static_cast<int>(rate * 5 / 8 / 10);
  for (int w = 0; w < windows; ++w) {
    for (int f = 0; f < 10; ++f) {
      *now += 500;
      if (control->OnFrame(frameBytes, *now)) ++changes;
    }
  }
  return changes;
}

TEST(VideoRateControlTest, SixWindowsAboveLowerAndAHundredAtOrBelowRaiseTheTarget) {
  struct {
    const char* what;
    int64_t rate;
    int windows;
    int changes;
    int target;
  } cases[] = {
      {"five windows above", 600000, 5, 0, 512000},
      {"six windows above", 600000, 6, 1, 460800},
      {"twelve windows above", 600000, 12, 2, 414720},
      {"exactly at the threshold counts as under", 512000, 99, 0, 512000},
      {"a hundred at the threshold", 512000, 100, 1, 563200},
      {"far above: no 32-bit overflow", 4000000, 6, 1, 460800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VideoRateControl control;
    // 4096 ms before the 32-bit tick wraps, so the first window spans the wrap.
    uint32_t now = 0xFFFFF000u;  // the tick count wraps on the way
    control.OnFrame(0, now);     // the first call starts the window
    EXPECT_EQ(c.changes, FeedWindows(&control, &now, c.rate, c.windows));
    EXPECT_EQ(c.target, control.Target());
    EXPECT_NEAR(static_cast<double>(c.rate), static_cast<double>(control.LastRate()), c.rate * 0.01);
  }
  // An over window in between starts the under count again.
  VideoRateControl control;
  uint32_t now = 0;
  control.OnFrame(0, now);
  FeedWindows(&control, &now, 100000, 99);
  // One window above is under the six that would lower the target, so it only restarts the count
  // of windows at or below.
  FeedWindows(&control, &now, 700000, 1);
  EXPECT_EQ(0, FeedWindows(&control, &now, 100000, 99));
  EXPECT_EQ(512000, control.Target());
}

}  // namespace
