// The 7-byte video frame header: writer numbering, size codes and the
// reader's parsing and sequence rules.
#include <gtest/gtest.h>

#include <vector>

#include "VideoFrameHeader.h"

using namespace videohdr;

namespace {

// Writes one header into a fresh kHeaderSize buffer. Each call advances the writer's group and
// index numbering, so the order of calls matters.
std::vector<uint8_t> Write(CHeaderWriter& w, bool key) {
  std::vector<uint8_t> slot(kHeaderSize);
  w.WriteFrame(key, slot.data());
  return slot;
}

// The bytes are group, index, flags, then width and height, each low byte first (320 is 0x0140,
// giving 0x40 0x01). 0xD2 is bit 7 (0x80) + key (0x40) + codec 2 shifted by 3 (0x10) + size code
// 2. The following non-key frame drops 0x40, giving 0x92, with index 1.
TEST(FrameHeader, FlagsAndSizeBytesOfA320x240Capture) {
  CHeaderWriter w;
  w.SetFormat(2, 320, 240);
  auto key = Write(w, true);
  auto next = Write(w, false);
  EXPECT_EQ(std::vector<uint8_t>({1, 0, 0xD2, 0x40, 0x01, 0xF0, 0x00}), key);
  EXPECT_EQ(std::vector<uint8_t>({1, 1, 0x92, 0x40, 0x01, 0xF0, 0x00}), next);
}

// Code 7 covers 704x480 as well as every size not in the list, such as portrait 120x160 and 0x0.
// The width and height fields still carry the exact size, so SizeOfCode returns the written size
// in every case.
TEST(FrameHeader, SizeCodesOfTheCaptureFormat) {
  struct { int w, h, code; } cases[] = {
      {160, 120, 0}, {176, 144, 1}, {320, 240, 2}, {352, 288, 3}, {640, 480, 4},
      {704, 576, 5}, {720, 576, 6}, {704, 480, 7}, {120, 160, 7}, {0, 0, 7},
  };
  for (auto& c : cases) {
    CHeaderWriter w;
    w.SetFormat(1, c.w, c.h);
    auto h = Write(w, true);
    tagVideoFrameHeader r;
    ASSERT_TRUE(ReadHeader(h.data(), h.size(), &r));
    EXPECT_EQ(c.code, r.SizeCode()) << c.w << "x" << c.h;
    EXPECT_EQ(1, r.CodecId());
    EXPECT_EQ(c.w, r.width);
    EXPECT_EQ(c.h, r.height);
    int pw, ph;
    SizeOfCode(r.SizeCode(), r.width, r.height, &pw, &ph);
    EXPECT_EQ(c.w, pw);
    EXPECT_EQ(c.h, ph);
  }
}

// At 640x480 the size code is 4, and a non-key frame has no 0x40, so the flags byte is 0x80 | id
// << 3 | 4.
TEST(FrameHeader, CodecIdsZeroToFiveTravelInBits3To5) {
  for (int id = 0; id < kCodecCount; ++id) {
    CHeaderWriter w;
    w.SetFormat(id, 640, 480);
    auto h = Write(w, false);
    EXPECT_EQ(0x80 | (id << 3) | 4, h[2]);
  }
}

// Each key frame starts a new group, beginning at 1. After 255 the group number wraps to 1, not 0,
// and the index restarts at 0.
TEST(FrameHeader, GroupNumberSkipsZeroAfter255) {
  CHeaderWriter w;
  w.SetFormat(0, 176, 144);
  std::vector<uint8_t> h;
  for (int k = 1; k <= 255; ++k) h = Write(w, true);
  EXPECT_EQ(255, h[0]);
  h = Write(w, true);
  EXPECT_EQ(1, h[0]);
  EXPECT_EQ(0, h[1]);
}

// One key frame and then 255 non-key frames bring the index to 255. Calling SetFormat again resets
// nothing: the next index wraps to 0 while group 1 and codec 2 remain.
TEST(FrameHeader, IndexWrapsWithinAGroupAndSurvivesFormatChanges) {
  CHeaderWriter w;
  w.SetFormat(2, 320, 240);
  Write(w, true);
  std::vector<uint8_t> h;
  for (int k = 2; k <= 256; ++k) h = Write(w, false);
  EXPECT_EQ(255, h[1]);
  // A re-created encoder (bit rate change) keeps group number and index.
  w.SetFormat(2, 320, 240);
  h = Write(w, false);
  EXPECT_EQ(1, h[0]);
  EXPECT_EQ(0, h[1]);  // the 257th frame of the group
  EXPECT_EQ(0x92, h[2]);
}

// The reader refuses a null pointer, any length below 7, and a flags byte with bit 7 clear (0x52
// instead of 0xD2).
TEST(FrameHeader, ReaderDropsShortPacketsAndClearedBit7) {
  uint8_t ok[7] = {3, 4, 0xD2, 0x40, 0x01, 0xF0, 0x00};
  uint8_t bad[7] = {3, 4, 0x52, 0x40, 0x01, 0xF0, 0x00};
  tagVideoFrameHeader r;
  EXPECT_TRUE(ReadHeader(ok, 7, &r));
  EXPECT_TRUE(r.IsKey());
  EXPECT_EQ(3, r.group);
  EXPECT_EQ(4, r.index);
  EXPECT_FALSE(ReadHeader(bad, 7, &r));
  for (size_t n = 0; n < 7; ++n) EXPECT_FALSE(ReadHeader(ok, n, &r)) << n;
  EXPECT_FALSE(ReadHeader(nullptr, 7, &r));
}

// After a key frame only the next index in the same group is accepted. A gap blocks later indices
// until the missing one arrives, other groups are refused, and a new key frame restarts the
// sequence.
TEST(FrameHeader, LatchAcceptsOnlyInSequenceUntilTheNextKeyFrame) {
  struct Step { uint8_t group, index; bool key, accepted; };
  const Step steps[] = {
      {5, 1, false, false},  // nothing before the first key frame
      {7, 0, true, true},  {7, 1, false, true}, {7, 2, false, true},
      {7, 4, false, false},  // index 3 lost
      {7, 5, false, false}, {7, 3, false, true},  // a late 3 still follows 2
      {6, 4, false, false},  // another group
      {8, 0, true, true},  {8, 1, false, true},
  };
  CSequenceLatch latch;
  for (const Step& s : steps) {
    tagVideoFrameHeader h = {s.group, s.index, static_cast<uint8_t>(0x80 | (s.key ? 0x40 : 0)), 0, 0};
    EXPECT_EQ(s.accepted, latch.Accept(h)) << int(s.group) << "/" << int(s.index);
  }
}

// i = 256 is cast to index 0, which the latch accepts as the successor of 255.
TEST(FrameHeader, LatchFollowsIndex255To0) {
  CSequenceLatch latch;
  tagVideoFrameHeader h = {9, 0, 0xC0, 0, 0};
  ASSERT_TRUE(latch.Accept(h));
  h.flags = 0x80;
  for (int i = 1; i <= 256; ++i) {
    h.index = static_cast<uint8_t>(i);
    ASSERT_TRUE(latch.Accept(h)) << i;
  }
}

}  // namespace
