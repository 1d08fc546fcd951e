// Frames over real loopback sockets through a seeded relay that drops,
// duplicates and reorders: exactly the frames whose every fragment got
// through arrive, each byte for byte, once, and the sequence order holds
// across the 16-bit wrap.
#include "CMemoryNet.h"
#include "CRtpRelay.h"
#include "RtpBytes.h"
#include "RtpSocket.h"
#include "RtpTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

using namespace rtp;

namespace {

struct tagLink {
  RtpTransport a{CreateNativeRtpSocket};
  RtpTransport b{CreateNativeRtpSocket};
  CRtpRelay relay;
  tagLink(const tagRelayImpairment& impairment, uint32_t seed) : relay(impairment, seed) {}
  bool Open() {
    if (!relay.Open() || a.Bind(0) != RTP_OK || b.Bind(0) != RTP_OK) return false;
    relay.SetB(b.BoundPort());
    return a.AddDestination(kLoopback, relay.PortForA()) == RTP_OK;
  }
  // Moves everything A has sent through the relay into B (bounded in time).
  bool Settle(bool flush) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (relay.Received() < a.Stats().datagramsSent) {
      relay.Pump(20);
      if (std::chrono::steady_clock::now() > until) return false;
    }
    if (flush) relay.Flush();
    while (b.Stats().datagramsReceived < relay.ForwardedTowardsB()) {
      b.ProcessIncoming(20);
      if (std::chrono::steady_clock::now() > until) return false;
    }
    return true;
  }
};

// Frames whose every fragment the relay forwarded at least once.
std::set<uint16_t> WholeFrames(const std::vector<std::vector<uint8_t>>& forwarded) {
  std::map<uint16_t, std::set<int>> seen;
  std::map<uint16_t, int> counts;
  for (const auto& d : forwarded) {
    tagRtpView v;
    if (!ParseDatagram(d.data(), static_cast<int>(d.size()), &v)) continue;
    counts[v.sequence] = v.isFragment ? v.fragmentCount : 1;
    seen[v.sequence].insert(v.isFragment ? v.fragmentIndex : 0);
  }
  std::set<uint16_t> whole;
  for (const auto& entry : counts)
    if (static_cast<int>(seen[entry.first].size()) == entry.second) whole.insert(entry.first);
  return whole;
}

TEST(RtpRelayTest, ExactlyTheFramesWhoseFragmentsAllGotThroughArriveIntact) {
  const int kFrames = 120;
  struct {
    const char* what;
    tagRelayImpairment impairment;
    uint32_t seed;
  } cases[] = {
      {"clean", {0, 0, 0}, 1},
      {"duplicates and reordering", {0, 0.05, 0.05}, 2},
      {"1% loss", {0.01, 0.02, 0.02}, 3},
      {"5% loss", {0.05, 0.05, 0.05}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tagLink link(c.impairment, c.seed);
    ASSERT_TRUE(link.Open());
    link.relay.RecordTowardsB(true);
    link.a.SetNextNumbers(65480, 0xFFFFF000u);  // the frames cross the wrap
    std::mt19937 sizes(c.seed);
    std::map<uint16_t, std::vector<uint8_t>> sent;
    std::map<uint16_t, int> delivered;
    bool corrupted = false;
    uint16_t sequence = 65480;
    for (int i = 0; i < kFrames; ++i) {
      int length = 1 + static_cast<int>(sizes() % 12000);
      sent[sequence] = rtptest::MakeFrame(length, i);
      link.a.SendFragmented(sent[sequence].data(), length, kPayloadVideo, 0, 30);
      ASSERT_TRUE(link.Settle(i == kFrames - 1));
      while (auto p = link.b.PopPacket()) {
        ++delivered[p->Sequence()];
        auto found = sent.find(p->Sequence());
        if (found == sent.end() ||
            found->second != std::vector<uint8_t>(p->Payload(), p->Payload() + p->PayloadLength()))
          corrupted = true;
      }
      ASSERT_LE(link.b.Stats().slotsInUse, RtpReassemblyTable::kSlotCount);
      sequence = static_cast<uint16_t>(sequence + 1);
    }
    EXPECT_FALSE(corrupted);
    std::set<uint16_t> whole = WholeFrames(link.relay.TakeRecorded());
    std::set<uint16_t> got;
    for (const auto& entry : delivered) {
      got.insert(entry.first);
      EXPECT_EQ(1, entry.second) << "frame " << entry.first << " delivered more than once";
    }
    EXPECT_EQ(whole, got);
    if (c.impairment.drop == 0) {
      EXPECT_EQ(static_cast<size_t>(kFrames), got.size());
    } else {
      EXPECT_LT(got.size(), static_cast<size_t>(kFrames));
    }
  }
}

TEST(RtpRelayTest, OnePassTakesFramesInSequenceOrderAcrossTheWrap) {
  tagRelayImpairment shuffle;
  shuffle.reorder = 0.4;
  tagLink link(shuffle, 7);
  ASSERT_TRUE(link.Open());
  link.a.SetNextNumbers(65530, 0);
  for (int i = 0; i < 12; ++i) {
    std::vector<uint8_t> frame = rtptest::MakeFrame(1 + i * 137, i);
    link.a.SendFragmented(frame.data(), static_cast<int>(frame.size()), kPayloadVideo, 0, 30);
  }
  // Every datagram through the relay and into B's list first (B counts each
  // one it read), then every frame taken out in one pass.
  ASSERT_TRUE(link.Settle(true));
  ASSERT_EQ(link.a.Stats().datagramsSent, link.b.Stats().datagramsReceived);
  std::vector<uint16_t> order;
  while (auto p = link.b.PopPacket()) order.push_back(p->Sequence());
  std::vector<uint16_t> expected;
  for (int i = 0; i < 12; ++i) expected.push_back(static_cast<uint16_t>(65530 + i));
  EXPECT_EQ(expected, order);
}

}  // namespace
