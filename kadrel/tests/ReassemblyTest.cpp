// The receive side: fragments rebuilt in the reassembly table (any order,
// duplicates, holes, forged fields, a full table), complete packets taken in
// sequence order, the sender filter, self data, and datagrams that are
// dropped (too long, empty, not RTP).
#include "CMemoryNet.h"
#include "LogCapture.h"
#include "RtpBytes.h"
#include "RtpTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace rtp;
using rtptest::FragmentsOf;
using rtptest::MakeFragment;
using rtptest::MakeFrame;
using rtptest::tagFragmentSpec;

namespace {

// The default sender port for Feed.
const uint16_t kPeerPort = 7000;


class RtpReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMemoryNet::Instance().Reset();
  }

  void Feed(const std::vector<uint8_t>& d, uint32_t ip = kLoopback, uint16_t port = kPeerPort) {
    m_transport.AddDatagram(d.data(), static_cast<int>(d.size()), ip, port);
  }
  // The payloads of every packet waiting, in the order they are taken.
  std::vector<std::vector<uint8_t>> TakeAll() {
    std::vector<std::vector<uint8_t>> out;
    while (std::unique_ptr<RtpPacket> p = m_transport.PopPacket())
      out.emplace_back(p->Payload(), p->Payload() + p->PayloadLength());
    return out;
  }
  // The session's trace lines go to the program's log on the channel "kadrel".
  bool Traced(const char* text) { return m_log.Has("kadrel", {text}); }

  CLogCapture m_log;

  // Stays unbound until a test calls Bind, and fed datagrams go straight to AddDatagram.
  RtpTransport m_transport{CMemoryNet::CreateSocket};
};

TEST_F(RtpReceiveTest, FragmentsInAnyOrderRebuildTheFrame) {
  struct {
    int length;
    std::vector<int> order;  // indexes in arrival order
  } cases[] = {{1000, {0, 1}}, {1000, {1, 0}}, {1201, {2, 1, 0}}, {2500, {4, 0, 3, 1, 2}}, {501, {1, 0}}};
  uint16_t sequence = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> frame = MakeFrame(c.length, sequence);
    // The third argument is the timestamp checked below as 900.
    auto fragments = FragmentsOf(frame, sequence, 900);
    for (int index : c.order) Feed(fragments[index]);
    std::unique_ptr<RtpPacket> packet = m_transport.PopPacket();
    ASSERT_TRUE(packet);
    EXPECT_EQ(sequence, packet->Sequence());
    EXPECT_EQ(900u, packet->view.timestamp);
    EXPECT_EQ(0, packet->view.hasExtension);
    EXPECT_EQ(kPeerPort, packet->port);
    EXPECT_EQ(frame, std::vector<uint8_t>(packet->Payload(), packet->Payload() + packet->PayloadLength()));
    EXPECT_FALSE(m_transport.PopPacket());
    // A completed frame frees its slot.
    EXPECT_EQ(0, m_transport.Stats().slotsInUse);
    ++sequence;
  }
}

TEST_F(RtpReceiveTest, DuplicatesNeverCompleteAFrameAndHolesAreNeverHandedOut) {
  std::vector<uint8_t> frame = MakeFrame(1500, 1);
  // 1500 bytes make three 500-byte fragments.
  auto fragments = FragmentsOf(frame, 20);
  Feed(fragments[0]);
  Feed(fragments[0]);
  Feed(fragments[2]);
  Feed(fragments[2]);  // four fragments' worth of bytes, one still missing
  EXPECT_FALSE(m_transport.PopPacket());
  // Each repeat counts as one duplicate fragment and adds nothing to the frame.
  EXPECT_EQ(2u, m_transport.Stats().duplicateFragments);
  Feed(fragments[1]);
  auto got = TakeAll();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(frame, got[0]);
  Feed(fragments[1]);  // a late copy opens a new slot that never completes
  EXPECT_TRUE(TakeAll().empty());
}

TEST_F(RtpReceiveTest, FragmentsWithFieldsThatDoNotFitAreDropped) {
  struct {
    const char* what;
    tagFragmentSpec spec;
    const char* trace;
  } cases[] = {
      {"forged total near 2^31", [] { tagFragmentSpec s; s.total = 0x7FFFFFF0u; s.count = 0xFFFF; return s; }(), "totallen"},
      {"total above 614400", [] { tagFragmentSpec s; s.total = 614401; return s; }(), "totallen"},
      {"total 0", [] { tagFragmentSpec s; s.total = 0; s.count = 0; s.payload = 0; return s; }(), "totallen"},
      {"count not ceil(total/500)", [] { tagFragmentSpec s; s.count = 2; return s; }(), "totallen"},
      {"index beyond the count", [] { tagFragmentSpec s; s.index = 3; s.payload = 500; return s; }(), "错误2"},
      {"index 65535", [] { tagFragmentSpec s; s.index = 65535; s.payload = 500; return s; }(), "错误2"},
      {"short middle fragment", [] { tagFragmentSpec s; s.index = 1; s.payload = 499; return s; }(), "错误3"},
      {"long last fragment", [] { tagFragmentSpec s; s.index = 2; s.payload = 201; return s; }(), "错误1"},
      {"1000-byte frame, short last", [] { tagFragmentSpec s; s.total = 1000; s.index = 1; s.payload = 499; return s; }(), "错误1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_log.Clear();
    uint64_t before = m_transport.Stats().invalidFragments;
    Feed(MakeFragment(c.spec));
    EXPECT_EQ(before + 1, m_transport.Stats().invalidFragments);
    // A rejected fragment opens no slot.
    EXPECT_EQ(0, m_transport.Stats().slotsInUse);
    EXPECT_TRUE(Traced(c.trace));
  }
  // A fragment that names another total than its frame's first fragment.
  tagFragmentSpec first;
  Feed(MakeFragment(first));
  tagFragmentSpec other = first;
  other.total = 1400;
  other.index = 1;
  // The mismatched fragment joins nothing and completes nothing; only the first fragment's slot
  // stays open.
  Feed(MakeFragment(other));
  EXPECT_EQ(1, m_transport.Stats().slotsInUse);
  EXPECT_TRUE(TakeAll().empty());
}

TEST_F(RtpReceiveTest, AFullTableDropsTheFrameOpenedFirst) {
  // The table holds 50 slots, as the count below shows, and every slot is filled with a frame
  // whose other fragments never arrive.
  for (int i = 0; i < RtpReassemblyTable::kSlotCount; ++i) {
    tagFragmentSpec s;
    s.sequence = static_cast<uint16_t>(100 + i);
    s.timestamp = 1000u + 30u * i;
    Feed(MakeFragment(s));
  }
  EXPECT_EQ(50, m_transport.Stats().slotsInUse);
  tagFragmentSpec s51;
  s51.sequence = 150;
  // The 51st frame takes the slot of frame 100, which was opened first.
  Feed(MakeFragment(s51));
  EXPECT_EQ(50, m_transport.Stats().slotsInUse);
  EXPECT_EQ(1u, m_transport.Stats().framesEvicted);
  EXPECT_TRUE(Traced("seqnum=100,i=0,"));
  // Frame 101, opened second, is still there: its other fragments complete it.
  for (int index = 1; index < 3; ++index) {
    tagFragmentSpec s;
    s.sequence = 101;
    s.timestamp = 1030;
    s.index = index;
    Feed(MakeFragment(s));
  }
  auto got = TakeAll();
  ASSERT_EQ(1u, got.size());
  // Frame 101 completes from its fragments 1 and 2 into the default 1200 bytes.
  EXPECT_EQ(1200u, got[0].size());
}

TEST_F(RtpReceiveTest, TwoSendersWithOneSequenceNumberDoNotMix) {
  std::vector<uint8_t> a = MakeFrame(1000, 1), b = MakeFrame(1000, 2);
  auto fa = FragmentsOf(a, 42), fb = FragmentsOf(b, 42);
  // Both frames carry sequence 42 and arrive interleaved; only the sender's port keeps them apart.
  Feed(fa[0], kLoopback, 7000);
  Feed(fb[1], kLoopback, 7001);
  Feed(fb[0], kLoopback, 7001);
  Feed(fa[1], kLoopback, 7000);
  std::vector<std::unique_ptr<RtpPacket>> got;
  while (auto p = m_transport.PopPacket()) got.push_back(std::move(p));
  ASSERT_EQ(2u, got.size());
  for (auto& p : got) {
    std::vector<uint8_t> payload(p->Payload(), p->Payload() + p->PayloadLength());
    EXPECT_EQ(p->port == 7000 ? a : b, payload);
  }
}

TEST_F(RtpReceiveTest, PacketsAreTakenInSequenceOrderAcrossTheWrapAndDuplicatesReleased) {
  // Everything is fed before any packet is taken, so 65533, which arrives last, still comes out
  // first.
  const uint16_t arrival[] = {65534, 1, 65535, 0, 2, 0, 65533};
  for (uint16_t s : arrival) Feed(rtptest::MakeWhole(MakeFrame(20, s), s));
  std::vector<uint16_t> order;
  while (auto p = m_transport.PopPacket()) order.push_back(p->Sequence());
  // Across the wrap 65535 comes before 0. The second 0 is released as a duplicate and not handed
  // out.
  EXPECT_EQ((std::vector<uint16_t>{65533, 65534, 65535, 0, 1, 2}), order);
  EXPECT_EQ(1u, m_transport.Stats().duplicatePackets);
}

TEST_F(RtpReceiveTest, OnlyThePeersThisSideSendsToAreHeardOnceThereAreAny) {
  auto video = [](uint16_t s) { return rtptest::MakeWhole(MakeFrame(30, s), s); };
  Feed(video(1), 0x0A000001, 5000);  // no destination yet: anyone is heard
  EXPECT_EQ(1u, TakeAll().size());
  // Binding and adding a destination turns on the filter. From then on only loopback port 7000 is
  // heard.
  ASSERT_EQ(RTP_OK, m_transport.Bind(6000));
  m_transport.AddDestination(kLoopback, kPeerPort);
  Feed(video(2), 0x0A000001, 5000);
  Feed(video(3), kLoopback, kPeerPort + 1);
  auto fragments = FragmentsOf(MakeFrame(800, 4), 4);
  for (auto& f : fragments) Feed(f, 0x0A000001, kPeerPort);
  EXPECT_TRUE(TakeAll().empty());
  // Four unknown senders: one from the other address, one from the wrong port, and the two
  // 400-byte fragments from the right port on the wrong address.
  EXPECT_EQ(4u, m_transport.Stats().unknownSender);
  Feed(video(5), kLoopback, kPeerPort);
  EXPECT_EQ(1u, TakeAll().size());
}

struct tagSelfDataSeen {
  std::vector<uint8_t> bytes;
  uint32_t ip = 0;
  uint16_t port = 0;
  int calls = 0;
};
void OnSelfData(void* context, const uint8_t* bytes, int length, uint32_t ip, uint16_t port) {
  auto* seen = static_cast<tagSelfDataSeen*>(context);
  seen->bytes.assign(bytes, bytes + length);
  seen->ip = ip;
  seen->port = port;
  ++seen->calls;
}

TEST_F(RtpReceiveTest, SocketDatagramsOfEveryKindOverTheReceiveLoop) {
  CMemoryNet& net = CMemoryNet::Instance();
  ASSERT_EQ(RTP_OK, m_transport.Bind(6000));
  tagSelfDataSeen seen;
  m_transport.SetSelfDataEntry(OnSelfData, &seen);
  // The first byte 0x80 marks RTP version 2; payload type 104 makes this the self data handed to
  // the entry.
  std::vector<uint8_t> self = {0x80, 104, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'};
  std::vector<uint8_t> keepAlive = {0x80, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> tooLong(1501, 0x80);
  std::vector<uint8_t> frame = MakeFrame(700, 9);
  // An empty datagram reads as length 0, not as an empty inbox, and the loop must go on to the
  // rest.
  net.Inject(6000, std::vector<uint8_t>(), 0x0A000002, 4000);  // empty: must not stall reception
  net.Inject(6000, self, 0x0A000002, 4000);
  // 1501 bytes count as oversized.
  net.Inject(6000, tooLong, kLoopback, kPeerPort);
  // The first byte 0x40 gives version 1, which counts as not RTP.
  net.Inject(6000, {0x40, 1, 2}, kLoopback, kPeerPort);
  net.Inject(6000, keepAlive, kLoopback, kPeerPort);
  // 700 bytes arrive as two fragments.
  for (auto& f : FragmentsOf(frame, 9)) net.Inject(6000, f, kLoopback, kPeerPort);
  ASSERT_EQ(RTP_OK, m_transport.ProcessIncoming(0));
  EXPECT_EQ(1, seen.calls);
  EXPECT_EQ(self, seen.bytes);
  EXPECT_EQ(0x0A000002u, seen.ip);
  EXPECT_EQ(4000, seen.port);
  tagRtpTransportStats stats = m_transport.Stats();
  EXPECT_EQ(1u, stats.oversized);
  EXPECT_EQ(1u, stats.notRtp);
  std::vector<std::unique_ptr<RtpPacket>> got;
  while (auto p = m_transport.PopPacket()) got.push_back(std::move(p));
  // The self data and the keep-alive (both sequence 0, from two senders) and the frame.
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(0, got[0]->Sequence());
  EXPECT_EQ(9, got[2]->Sequence());
  EXPECT_EQ(frame, std::vector<uint8_t>(got[2]->Payload(), got[2]->Payload() + got[2]->PayloadLength()));
  EXPECT_EQ(RTP_OK, m_transport.Close());
  // Once closed, the receive loop refuses to run.
  EXPECT_EQ(RTP_ERR_NOT_OPEN, m_transport.ProcessIncoming(0));
}

}  // namespace
