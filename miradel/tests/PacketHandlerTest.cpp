// The render channel's stream rules: sequence within a group, re-opening the
// renderer and re-creating the decoder only on key frames that change size
// or codec, and packets that must never reach the decoder.
#include <gtest/gtest.h>

#include <vector>

#include "FakePacketTarget.h"
#include "VideoFrameHeader.h"

namespace {

struct tagPacketSpec {
  int group, index;
  bool key;
  int codec;
  int width, height;  // the size code follows from them
  uint8_t paint;       // first payload byte
};

// Fills the header as the handler reads it: group in byte 0, index in byte 1, flags in byte 2
// (valid, key, codec in bits 3 to 5, and the size code), then width and height little-endian. The
// payload is all zero except its first byte.
std::vector<uint8_t> Packet(const tagPacketSpec& s, size_t payload = 16) {
  std::vector<uint8_t> p(videohdr::kHeaderSize + payload, 0);
  p[0] = static_cast<uint8_t>(s.group);
  p[1] = static_cast<uint8_t>(s.index);
  p[2] = static_cast<uint8_t>(videohdr::kFlagValid | (s.key ? videohdr::kFlagKey : 0) | ((s.codec & 7) << 3) |
                              videohdr::SizeCodeOf(s.width, s.height));
  p[3] = static_cast<uint8_t>(s.width);
  p[4] = static_cast<uint8_t>(s.width >> 8);
  p[5] = static_cast<uint8_t>(s.height);
  p[6] = static_cast<uint8_t>(s.height >> 8);
  if (payload) p[7] = s.paint;
  return p;
}

// True only when the handler decoded the packet.
bool Handle(CPacketHandler& h, const std::vector<uint8_t>& p) { return h.HandlePacket(p.data(), p.size()); }

// Each row: a stream of packets and which of them are decoded.
struct tagStreamCase {
  const char* name;
  std::vector<tagPacketSpec> packets;
  // Runs parallel to packets, one entry per packet; the loop asserts the two lengths match.
  std::vector<bool> decoded;
};

// Covers four cases. Non-key frames are dropped until a key frame. A skipped index (2 then 4)
// drops everything until the next group's key frame. A stray packet of another group is dropped
// without breaking the current group, since index 1 of group 3 still decodes. Index 255 does not
// follow index 0.
TEST(PacketHandler, SequenceRulesTable) {
  const std::vector<tagStreamCase> cases = {
      {"non-key frames before the first key frame are dropped",
       {{0, 1, false, 2, 320, 240, 1}, {0, 2, false, 2, 320, 240, 2}, {1, 0, true, 2, 320, 240, 3},
        {1, 1, false, 2, 320, 240, 4}},
       {false, false, true, true}},
      {"a gap drops everything up to the next key frame",
       {{7, 0, true, 2, 320, 240, 1}, {7, 1, false, 2, 320, 240, 2}, {7, 2, false, 2, 320, 240, 3},
        {7, 4, false, 2, 320, 240, 4}, {7, 5, false, 2, 320, 240, 5}, {8, 0, true, 2, 320, 240, 6}},
       {true, true, true, false, false, true}},
      {"a packet of another group is dropped",
       {{3, 0, true, 1, 176, 144, 1}, {4, 1, false, 1, 176, 144, 2}, {3, 1, false, 1, 176, 144, 3}},
       {true, false, true}},
      {"an index that does not follow the last one is dropped",
       {{2, 0, true, 2, 160, 120, 1}, {2, 255, false, 2, 160, 120, 2}}, {true, false}},
  };
  // Each case gets a new target and handler so no sequence state carries over.
  for (const tagStreamCase& c : cases) {
    CFakePacketTarget target;
    CPacketHandler handler(&target);
    ASSERT_EQ(c.packets.size(), c.decoded.size()) << c.name;
    for (size_t i = 0; i < c.packets.size(); ++i)
      EXPECT_EQ(c.decoded[i], Handle(handler, Packet(c.packets[i]))) << c.name << ", packet " << i;
  }
}

// After index 255 the index wraps to 0 within the same group and still decodes: 1 key frame, 255
// packets and the wrapped one make 257 pictures.
TEST(PacketHandler, IndexWrapsWithinGroup) {
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  ASSERT_TRUE(Handle(handler, Packet({5, 0, true, 2, 320, 240, 1})));
  for (int i = 1; i < 256; ++i) ASSERT_TRUE(Handle(handler, Packet({5, i, false, 2, 320, 240, 2}))) << i;
  EXPECT_TRUE(Handle(handler, Packet({5, 0, false, 2, 320, 240, 3})));
  EXPECT_EQ(257, target.pictures);
}

TEST(PacketHandler, KeyFramesRebuildOnlyWhatChanged) {
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  EXPECT_EQ(0, handler.Width());
  ASSERT_TRUE(Handle(handler, Packet({1, 0, true, 2, 320, 240, 9})));
  EXPECT_EQ(1, target.reopens);
  EXPECT_EQ(1, target.decodersMade);
  EXPECT_EQ(1, target.formatChanges);
  EXPECT_EQ(320, handler.Width());
  EXPECT_EQ(240, handler.Height());
  EXPECT_EQ(9, target.lastFirstByte);
  // The picture handed to the target is four bytes per pixel of the frame size.
  EXPECT_EQ(320u * 240 * 4, target.lastLength);

  // The same size and codec: a key frame changes nothing.
  ASSERT_TRUE(Handle(handler, Packet({2, 0, true, 2, 320, 240, 1})));
  EXPECT_EQ(1, target.reopens);
  EXPECT_EQ(1, target.decodersMade);

  // Another codec at the same size: only the decoder.
  ASSERT_TRUE(Handle(handler, Packet({3, 0, true, 3, 320, 240, 1})));
  EXPECT_EQ(1, target.reopens);
  EXPECT_EQ(2, target.decodersMade);
  EXPECT_EQ(3, target.lastCodec);
  EXPECT_EQ(2, target.formatChanges);

  // Another size: renderer and decoder; a non-key frame of the new size
  // before it is dropped.
  EXPECT_FALSE(Handle(handler, Packet({3, 1, false, 3, 640, 480, 1})));
  ASSERT_TRUE(Handle(handler, Packet({4, 0, true, 3, 640, 480, 1})));
  EXPECT_EQ(2, target.reopens);
  EXPECT_EQ(3, target.decodersMade);
  EXPECT_EQ(640, handler.Width());

  // Size code 7: the header's own size counts, a change of it re-opens.
  ASSERT_TRUE(Handle(handler, Packet({5, 0, true, 3, 704, 480, 1})));
  ASSERT_TRUE(Handle(handler, Packet({6, 0, true, 3, 400, 300, 1})));
  EXPECT_EQ(4, target.reopens);
  EXPECT_EQ(400, handler.Width());
  EXPECT_EQ(300, handler.Height());
}

// Packets shorter than kMinPacket, null data and a packet with the valid flag cleared are all
// refused before the renderer is opened, and the recording tap sees none of them.
TEST(PacketHandler, PacketsThatCarryNoFrameNeverReachTheDecoder) {
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  std::vector<uint8_t> good = Packet({1, 0, true, 2, 320, 240, 1});
  for (size_t length = 0; length < CPacketHandler::kMinPacket; ++length)
    EXPECT_FALSE(handler.HandlePacket(good.data(), length)) << length;
  EXPECT_FALSE(handler.HandlePacket(nullptr, 100));
  std::vector<uint8_t> invalid = good;
  invalid[2] &= 0x7F;  // bit 7 clear
  EXPECT_FALSE(Handle(handler, invalid));
  EXPECT_EQ(0, target.reopens);
  EXPECT_TRUE(target.recorded.empty());
}

// Refused sizes are oversized sides, zero sides and odd sides (321, 239). No refused size opens
// the renderer or sets Width. 2048 x 2048 is accepted.
TEST(PacketHandler, HeaderSizesOutsideWhatIsDrawnAreRefused) {
  const int sizes[][2] = {{65534, 65534}, {4096, 2}, {2, 4096}, {0, 240}, {320, 0}, {321, 240}, {320, 239}};
  for (const auto& s : sizes) {
    CFakePacketTarget target;
    CPacketHandler handler(&target);
    EXPECT_FALSE(Handle(handler, Packet({1, 0, true, 2, s[0], s[1], 1}))) << s[0] << "x" << s[1];
    EXPECT_EQ(0, target.reopens);
    EXPECT_EQ(0, handler.Width());
  }
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  EXPECT_TRUE(Handle(handler, Packet({1, 0, true, 2, 2048, 2048, 1})));
}

// A failed open or decoder creation loses the key frame, so the following non-key frame is
// dropped. The next good key frame restores decoding. An unknown codec (5) leaves the handler with
// no decoder.
TEST(PacketHandler, FailuresLeaveTheChannelWaitingForAKeyFrame) {
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  target.failOpen = true;
  EXPECT_FALSE(Handle(handler, Packet({1, 0, true, 2, 320, 240, 1})));
  EXPECT_FALSE(Handle(handler, Packet({1, 1, false, 2, 320, 240, 1})));
  target.failOpen = false;
  target.failCreate = true;
  EXPECT_FALSE(Handle(handler, Packet({2, 0, true, 2, 320, 240, 1})));
  // The renderer is open but there is no decoder: non-key frames wait.
  EXPECT_FALSE(Handle(handler, Packet({2, 1, false, 2, 320, 240, 1})));
  target.failCreate = false;
  EXPECT_TRUE(Handle(handler, Packet({3, 0, true, 2, 320, 240, 1})));
  EXPECT_TRUE(Handle(handler, Packet({3, 1, false, 2, 320, 240, 1})));
  // The null codec cannot be opened.
  EXPECT_FALSE(Handle(handler, Packet({4, 0, true, 5, 320, 240, 1})));
  EXPECT_FALSE(handler.HaveDecoder());
}

// One decode failure drops that packet; only codec 1 makes a new decoder. In both cases the next
// index still decodes, so a failure does not reset the sequence.
TEST(PacketHandler, DecodeFailureRecreatesOnlyCodec1) {
  for (int codec : {1, 2}) {
    CFakePacketTarget target;
    CPacketHandler handler(&target);
    ASSERT_TRUE(Handle(handler, Packet({1, 0, true, codec, 320, 240, 1})));
    target.decodeFailures = 1;
    EXPECT_FALSE(Handle(handler, Packet({1, 1, false, codec, 320, 240, 1})));
    EXPECT_EQ(codec == 1 ? 2 : 1, target.decodersMade) << codec;
    EXPECT_TRUE(Handle(handler, Packet({1, 2, false, codec, 320, 240, 1}))) << codec;
  }
}

// Lengths include the header: 30 and 20 payload bytes are recorded as 37 and 27. The dropped first
// packet is not recorded, but the packet whose decode fails is, since the tap runs before
// decoding.
TEST(PacketHandler, RecordTapSeesWholePacketsBeforeDecoding) {
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  Handle(handler, Packet({1, 0, false, 2, 320, 240, 1}));  // dropped: not recorded
  Handle(handler, Packet({1, 0, true, 2, 320, 240, 1}, 30));
  target.decodeFailures = 1;
  Handle(handler, Packet({1, 1, false, 2, 320, 240, 1}, 20));
  EXPECT_EQ((std::vector<size_t>{37, 27}), target.recorded);
}

}  // namespace
