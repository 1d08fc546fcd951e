// The wire format as the sender writes it and the parser reads it: header,
// fragment extension, raw datagrams, binding, and a table of datagrams that
// parse or do not (short, CSRC, extension and padding cases).
#include "CMemoryNet.h"
#include "RtpBytes.h"
#include "RtpTransport.h"

#include <gtest/gtest.h>

using namespace rtp;

namespace {

// Reads `bytes` bytes from `at` in network (big-endian) order, so 0x12,0x34 gives 0x1234; nothing
// checks that `at + bytes` stays within `d`.
uint32_t Be(const std::vector<uint8_t>& d, int at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | d[at + i];
  return v;
}
// Reads from the highest byte down, which is little-endian order: 0x34,0x12 gives 0x1234. The
// fragment extension's length, count and index fields are checked with this.
uint32_t Le(const std::vector<uint8_t>& d, int at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + i];
  return v;
}

// The in-memory network is one shared instance. Resetting it on both sides of each test keeps sent
// datagrams and ports marked in use from carrying into the next test.
class RtpWireTest : public ::testing::Test {
 protected:
  void SetUp() override { CMemoryNet::Instance().Reset(); }
  void TearDown() override { CMemoryNet::Instance().Reset(); }
};

// Each case is a frame length, its datagram count and the last datagram's payload. Payloads are at
// most 500 bytes, so 501 gives 2 datagrams with 1 byte in the last. 614400 gives 1228 full
// datagrams plus 400. Frames over 500 bytes carry a 12-byte fragment extension after the 12-byte
// header.
TEST_F(RtpWireTest, FramesBecomeDatagramsAsTheWireFormatSays) {
  struct {
    int length;
    int datagrams;
    int lastPayload;
  } cases[] = {{1, 1, 1},       {500, 1, 500},  {501, 2, 1},          {1000, 2, 500},
               {1001, 3, 1},    {20000, 40, 500}, {614400, 1229, 400}};
  RtpTransport sender(CMemoryNet::CreateSocket);
  ASSERT_EQ(RTP_OK, sender.Bind(6000));
  ASSERT_EQ(RTP_OK, sender.AddDestination(kLoopback, 7000));
  // Every datagram of a frame carries the same sequence number, one per frame: 0xFFFE, then
  // 0xFFFF, then 0. The timestamp also wraps after the first frame (0xFFFFFFF0 + 30 = 0x0E).
  uint16_t sequence = 0xFFFE;  // crosses the 16-bit wrap on the way
  uint32_t timestamp = 0xFFFFFFF0u;
  sender.SetNextNumbers(sequence, timestamp);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> frame = rtptest::MakeFrame(c.length, c.length);
    ASSERT_EQ(RTP_OK, sender.SendFragmented(frame.data(), c.length, kPayloadVideo, 0, 30));
    std::vector<tagSentDatagram> sent = CMemoryNet::Instance().TakeSent();
    ASSERT_EQ(static_cast<size_t>(c.datagrams), sent.size());
    const bool extension = c.length > 500;
    std::vector<uint8_t> rebuilt;
    for (size_t i = 0; i < sent.size(); ++i) {
      const std::vector<uint8_t>& d = sent[i].bytes;
      EXPECT_EQ(kLoopback, sent[i].ip);
      EXPECT_EQ(7000, sent[i].port);
      EXPECT_EQ(6000, sent[i].fromPort);
      int payload = i + 1 == sent.size() ? c.lastPayload : 500;
      ASSERT_EQ(static_cast<size_t>((extension ? 24 : 12) + payload), d.size());
      // 0x80 is version 2; 0x10 adds the extension bit.
      EXPECT_EQ(extension ? 0x90 : 0x80, d[0]);
      // 110 here also means the marker bit is clear.
      EXPECT_EQ(110, d[1]);
      EXPECT_EQ(sequence, Be(d, 2, 2));
      EXPECT_EQ(timestamp, Be(d, 4, 4));
      // The SSRC field is written as zero.
      EXPECT_EQ(0u, Be(d, 8, 4));
      if (extension) {
        // Extension layout: profile equal to the frame's sequence, a length of 2 words, then total
        // length (4 bytes), fragment count and fragment index (2 bytes each).
        EXPECT_EQ(sequence, Be(d, 12, 2));
        EXPECT_EQ(2u, Be(d, 14, 2));
        EXPECT_EQ(static_cast<uint32_t>(c.length), Le(d, 16, 4));
        EXPECT_EQ(static_cast<uint32_t>(c.datagrams), Le(d, 20, 2));
        EXPECT_EQ(i, Le(d, 22, 2));
      }
      // Joining the payloads in send order must rebuild the frame, so fragments go out in index
      // order.
      rebuilt.insert(rebuilt.end(), d.begin() + (extension ? 24 : 12), d.end());
    }
    EXPECT_EQ(frame, rebuilt);
    // The cast keeps the wrap at 16 bits: 0xFFFF + 1 becomes 0.
    sequence = static_cast<uint16_t>(sequence + 1);
    timestamp += 30;
  }
}

// An unbound transport is refused before any size check. Once bound, a length of 0 or 614401 (one
// past 614400) still returns RTP_OK but sends nothing.
TEST_F(RtpWireTest, FramesOutsideTheLimitsSendNothing) {
  RtpTransport sender(CMemoryNet::CreateSocket);
  std::vector<uint8_t> frame(614401, 1);
  EXPECT_EQ(RTP_ERR_NOT_OPEN, sender.SendFragmented(frame.data(), 10, kPayloadVideo, 0, 30));
  ASSERT_EQ(RTP_OK, sender.Bind(6000));
  sender.AddDestination(kLoopback, 7000);
  sender.SetNextNumbers(100, 0);
  EXPECT_EQ(RTP_OK, sender.SendFragmented(frame.data(), 0, kPayloadVideo, 0, 30));
  EXPECT_EQ(RTP_OK, sender.SendFragmented(frame.data(), 614401, kPayloadVideo, 0, 30));
  EXPECT_TRUE(CMemoryNet::Instance().TakeSent().empty());
  // Nothing was numbered either.
  sender.SendFragmented(frame.data(), 1, kPayloadVideo, 0, 30);
  std::vector<tagSentDatagram> sent = CMemoryNet::Instance().TakeSent();
  ASSERT_EQ(1u, sent.size());
  // The rejected frames took no sequence number, so the next frame still gets 100.
  EXPECT_EQ(100u, Be(sent[0].bytes, 2, 2));
}

// A repeated address and port is ignored, which leaves three destinations. 1200 bytes make 3
// fragments, and each fragment goes to every destination, the last added first, before the next
// fragment: 9 datagrams, and i / 3 is the fragment index.
TEST_F(RtpWireTest, EveryDestinationGetsEveryFragmentNewestFirst) {
  RtpTransport sender(CMemoryNet::CreateSocket);
  ASSERT_EQ(RTP_OK, sender.Bind(6000));
  sender.AddDestination(kLoopback, 7001);
  sender.AddDestination(0x0A000001, 7002);
  sender.AddDestination(kLoopback, 7001);  // already there
  sender.AddDestination(kLoopback, 7003);  // same address, other port: a second destination
  std::vector<uint8_t> frame = rtptest::MakeFrame(1200, 1);
  sender.SendFragmented(frame.data(), 1200, kPayloadVideo, 0, 30);
  std::vector<tagSentDatagram> sent = CMemoryNet::Instance().TakeSent();
  ASSERT_EQ(9u, sent.size());
  const uint16_t order[] = {7003, 7002, 7001};
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(order[i % 3], sent[i].port);
    EXPECT_EQ(i / 3, Le(sent[i].bytes, 22, 2));
  }
  // With no destinations, a frame is sent nowhere.
  sender.ClearDestinations();
  sender.SendFragmented(frame.data(), 1200, kPayloadVideo, 0, 30);
  EXPECT_TRUE(CMemoryNet::Instance().TakeSent().empty());
}

// SendRaw needs a bound socket and writes the bytes to the given address only. A length of 0 or
// over 614400 returns -1 and sends nothing.
TEST_F(RtpWireTest, RawDatagramsGoOutAsTheyStand) {
  RtpTransport sender(CMemoryNet::CreateSocket);
  // A version-2 header with payload type 100; the rest of the bytes are zero.
  const uint8_t keepAlive[12] = {0x80, 100};
  EXPECT_EQ(RTP_ERR_NOT_OPEN, sender.SendRaw(keepAlive, 12, kLoopback, 7000));
  ASSERT_EQ(RTP_OK, sender.Bind(6000));
  sender.AddDestination(kLoopback, 7001);
  EXPECT_EQ(RTP_OK, sender.SendRaw(keepAlive, 12, kLoopback, 7000));
  EXPECT_EQ(-1, sender.SendRaw(keepAlive, 0, kLoopback, 7000));
  std::vector<uint8_t> big(614401);
  EXPECT_EQ(-1, sender.SendRaw(big.data(), 614401, kLoopback, 7000));
  std::vector<tagSentDatagram> sent = CMemoryNet::Instance().TakeSent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(7000, sent[0].port);  // only the given address, not the destinations
  EXPECT_EQ(std::vector<uint8_t>(keepAlive, keepAlive + 12), sent[0].bytes);
}

// Bind moves up from a port in use: with 6000 and 6001 taken it lands on 6002. It does so again
// after a Close.
TEST_F(RtpWireTest, BindMovesUpFromAPortInUseAndReportsEachFailure) {
  CMemoryNet& net = CMemoryNet::Instance();
  net.MarkPortInUse(6000);
  net.MarkPortInUse(6001);
  RtpTransport a(CMemoryNet::CreateSocket);
  EXPECT_EQ(RTP_ERR_NOT_OPEN, a.Close());
  ASSERT_EQ(RTP_OK, a.Bind(6000));
  EXPECT_EQ(6002, a.BoundPort());
  EXPECT_TRUE(a.IsOpen());
  EXPECT_EQ(RTP_ERR_ALREADY_OPEN, a.Bind(7000));
  // This destination shows that Close drops destinations.
  a.AddDestination(kLoopback, 1);
  EXPECT_EQ(RTP_OK, a.Close());
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(a.Destinations().empty());  // a new bind starts with none
  ASSERT_EQ(RTP_OK, a.Bind(6000));        // the same port again
  EXPECT_EQ(6002, a.BoundPort());

  RtpTransport b(CMemoryNet::CreateSocket);
  // The loop counter is 32-bit so that `p < 65536` can end it. With 65530 through 65535 taken, the
  // search gives up at the top rather than wrapping to low ports.
  for (uint32_t p = 65530; p < 65536; ++p) net.MarkPortInUse(static_cast<uint16_t>(p));
  EXPECT_EQ(RTP_ERR_NO_PORT, b.Bind(65530));
  // Even with free ports, a refused receive buffer fails the bind with its own code.
  net.RefuseReceiveBuffer(true);
  EXPECT_EQ(RTP_ERR_RECEIVE_BUFFER, b.Bind(9000));
  net.RefuseReceiveBuffer(false);
  // Without a socket factory, Bind cannot make a socket.
  RtpTransport c(nullptr);
  EXPECT_EQ(RTP_ERR_NO_SOCKET, c.Bind(9000));
}

// Each datagram must parse or fail only from the bytes its length covers.
TEST(RtpParseTest, DatagramsParseOnlyWithinTheirLength) {
  using B = std::vector<uint8_t>;
  B keepAlive(12, 0);
  keepAlive[0] = 0x80;
  keepAlive[1] = 100;
  B fragment = rtptest::MakeFragment(rtptest::tagFragmentSpec());
  // 0x82 announces two CSRC entries: 12 + 8 = 20 bytes, so there is no payload.
  B csrc(20, 0);  // two CSRC entries and 0 payload bytes
  csrc[0] = 0x82;
  B extNoFields(16, 0);  // extension of 0 words
  extNoFields[0] = 0x90;
  // A 4-byte extension header plus 3 words is 28 bytes. Only the 2-word fragment extension marks a
  // fragment.
  B extLong(28, 0);  // extension of 3 words: no fragment
  extLong[0] = 0x90;
  extLong[15] = 3;
  // 0xA0 sets the padding bit. The last byte, 2, removes 2 of the 5 payload bytes, leaving 3. A
  // padding count of 0, or one larger than the payload, fails.
  B padded = B{0xA0, 110, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0, 2};
  struct {
    const char* what;
    B bytes;
    bool parses;
    int payload;
    bool isFragment;
  } cases[] = {
      {"keep-alive", keepAlive, true, 0, false},
      {"version 1", B{0x40, 110, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false, 0, false},
      {"11 bytes", B(11, 0x80), false, 0, false},
      {"13 bytes with the extension bit", B{0x90, 110, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0, false},
      {"fragment", fragment, true, 500, true},
      {"fragment cut in its extension", B(fragment.begin(), fragment.begin() + 23), false, 0, false},
      {"CSRC list", csrc, true, 0, false},
      {"CSRC list beyond the end", B(csrc.begin(), csrc.begin() + 19), false, 0, false},
      {"15 CSRC entries announced", B{0x8F, 110, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, false, 0, false},
      {"extension of 0 words", extNoFields, true, 0, false},
      {"extension of 3 words", extLong, true, 0, false},
      {"extension longer than the datagram", B(extLong.begin(), extLong.begin() + 27), false, 0, false},
      {"padding of 2", padded, true, 3, false},
      {"padding of 0", B{0xA0, 110, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0}, false, 0, false},
      {"padding beyond the payload", B{0xA0, 110, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 9}, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of exactly the datagram's length, so ASan sees any read beyond it.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
    // This copy holds exactly the datagram's bytes, so a read past the end shows up under the
    // sanitizer.
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    tagRtpView view;
    ASSERT_EQ(c.parses, ParseDatagram(exact.get(), static_cast<int>(c.bytes.size()), &view));
    if (!c.parses) continue;
    EXPECT_EQ(c.payload, view.payloadLength);
    EXPECT_EQ(c.isFragment, view.isFragment != 0);
  }
  // The default fragment spec gives sequence 7, timestamp 3000 and fragment 0 of 3 in a 1200-byte
  // frame. Its extension is 8 bytes of fields, and the profile repeats the sequence.
  tagRtpView view;
  ASSERT_TRUE(ParseDatagram(fragment.data(), static_cast<int>(fragment.size()), &view));
  EXPECT_EQ(7, view.sequence);
  EXPECT_EQ(3000u, view.timestamp);
  EXPECT_EQ(110, view.payloadType);
  EXPECT_EQ(0, view.marker);
  EXPECT_EQ(7, view.extensionProfile);
  EXPECT_EQ(8, view.extensionLength);
  EXPECT_EQ(1200u, view.totalLength);
  EXPECT_EQ(3, view.fragmentCount);
  EXPECT_EQ(0, view.fragmentIndex);
}

// `a` is before `b` when `b` lies less than half the 16-bit space ahead, counting across the wrap.
// So 65535 is before 0, and 0 is before 0x7FFF but not before 0x8000. Equal numbers are not before
// each other.
TEST(RtpParseTest, SequenceOrderHoldsAcrossTheWrap) {
  struct {
    uint16_t a, b;
    bool before;
  } cases[] = {{1, 2, true}, {2, 1, false}, {65535, 0, true}, {0, 65535, false},
               {65500, 20, true}, {5, 5, false}, {0, 0x7FFF, true}, {0, 0x8000, false}};
  for (const auto& c : cases) EXPECT_EQ(c.before, SequenceBefore(c.a, c.b)) << c.a << " " << c.b;
}

}  // namespace
