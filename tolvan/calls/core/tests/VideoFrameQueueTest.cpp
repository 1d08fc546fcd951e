// Frames through the queue of a video view: their scaled geometry, the
// frames that are dropped as unsound, the newest one taken and the bound on
// what waits.
#include <gtest/gtest.h>

#include <vector>

#include "VideoFrameQueue.h"

namespace {

// `info.pPixels` points into `bytes`, so it is valid only while that same buffer lives. A moved
// vector keeps its buffer; a copied one gets a new buffer and leaves the pointer at the old one.
struct tagSynthetic {
  std::vector<uint8_t> bytes;
  VideoFrameInfo info;
};

tagSynthetic Frame(int w, int h, int bits, uint8_t fill = 0x40) {
  tagSynthetic f;
  // Width and bits are lifted to at least 1 and 8 so unsound frames still get a buffer to point
  // at. A height of 0 leaves the buffer empty.
  size_t stride = CVideoFrameQueue::Stride(w > 0 ? w : 1, bits > 0 ? bits : 8);
  f.bytes.assign(stride * size_t(h < 0 ? -h : h), fill);
  f.info.pPixels = f.bytes.data();
  f.info.nSize = int(f.bytes.size());
  f.info.nWidth = w;
  f.info.nHeight = h;
  f.info.wBits = uint16_t(bits);
  return f;
}

// Worked cases: 1280x720 into a 700 target is capped at 640, and the height scales by the same
// factor to 360. 176x144 into 352 scales up to 352x288. A target of -160 acts as 160, and -240
// rows become -120.
TEST(VideoFrameQueue, FramesAreScaledToTheTargetWidthAtMost640) {
  struct Case {
    const char* what;
    int w, h, bits, target;
    int outW, outH;
  } cases[] = {
      {"a wide frame into a wider target", 1280, 720, 32, 700, 640, 360},
      {"the same width is copied", 320, 240, 24, 320, 320, 240},
      {"top-down rows keep their sign", 320, -240, 24, 160, 160, -120},
      {"16 bits", 176, 144, 16, 352, 352, 288},
      {"a negative target width counts as its size", 320, 240, 32, -160, 160, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagSynthetic f = Frame(c.w, c.h, c.bits, 0x5A);
    CVideoFrameQueue q;
    ASSERT_TRUE(q.Push(f.info, c.target));
    std::unique_ptr<tagVideoFrame> out = q.TakeNewest();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->nWidth, c.outW);
    EXPECT_EQ(out->nHeight, c.outH);
    EXPECT_EQ(out->nBits, c.bits);
    // The output buffer is sized by the output width's padded stride times the magnitude of the
    // output rows.
    ASSERT_EQ(out->pixels.size(), CVideoFrameQueue::Stride(c.outW, c.bits) * size_t(c.outH < 0 ? -c.outH : c.outH));
    // Every source byte is 0x5A, so any scaled copy must start with it.
    EXPECT_EQ(out->pixels[0], 0x5A);
  }
}

TEST(VideoFrameQueue, UnsoundFramesAreDropped) {
  struct Case {
    const char* what;
    tagSynthetic frame;
  } cases[] = {
      {"width 0", Frame(0, 240, 24)},
      {"negative width", Frame(-320, 240, 24)},
      {"height 0", Frame(320, 0, 24)},
      {"8 bits", Frame(320, 240, 8)},
      {"fewer bytes than rows", Frame(320, 240, 24)},
      {"no pixels", Frame(320, 240, 24)},
  };
  // Cases 4 and 5 are built as sound frames and broken here: one byte short of stride times rows,
  // and no pixel pointer.
  cases[4].frame.info.nSize -= 1;
  cases[5].frame.info.pPixels = nullptr;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVideoFrameQueue q;
    EXPECT_FALSE(q.Push(c.frame.info, 320));
    // A refused frame leaves nothing queued.
    EXPECT_EQ(q.Count(), 0u);
  }
  CVideoFrameQueue q;
  tagSynthetic fine = Frame(320, 240, 24);
  EXPECT_FALSE(q.Push(fine.info, 0)) << "a target without width";
  // The temporary frame lives until the end of the full expression, so its pixels are valid during
  // `Push`. One row scaled by 100/4000 rounds to no rows.
  EXPECT_FALSE(q.Push(Frame(4000, 1, 24).info, 100)) << "a height that scales to nothing";
}

TEST(VideoFrameQueue, TheNewestFrameIsTakenAndTheWaitIsBounded) {
  CVideoFrameQueue q;
  // The fill value marks each frame, so the first pixel tells which frame came out.
  for (uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(q.Push(Frame(64, 48, 32, i).info, 64));
  std::unique_ptr<tagVideoFrame> newest = q.TakeNewest();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->pixels[0], 3);
  // Taking the newest frame empties the queue; the two older frames do not remain behind it.
  EXPECT_EQ(q.TakeNewest(), nullptr) << "the older frames were freed";
  // Every push reports success even when the queue is full; the overflow shows only in
  // `DroppedCount`.
  for (uint8_t i = 1; i <= 10; ++i) ASSERT_TRUE(q.Push(Frame(64, 48, 32, i).info, 64));
  EXPECT_EQ(q.Count(), CVideoFrameQueue::kMaxQueued);
  EXPECT_EQ(q.DroppedCount(), 10 - CVideoFrameQueue::kMaxQueued);
  q.DiscardOne();
  EXPECT_EQ(q.Count(), CVideoFrameQueue::kMaxQueued - 1);
  // `DiscardOne` leaves the newest frame in place: the tenth is still the one taken.
  EXPECT_EQ(q.TakeNewest()->pixels[0], 10);
}

}  // namespace
